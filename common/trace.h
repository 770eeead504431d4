#pragma once
// The trace file: a diagnostic line for nearly every database function and many start-up steps.
// Written only while the trace is on (settings value Params\Trace); otherwise every call returns at once.
// The file is "TRACE_MKOLMAR.INI" in the root folder; the previous run's file is kept as "TRCPREV.INI".
// No password, login code or card code may be passed to it.

// printf-style; one line per call, stamped with the local time to the millisecond.
void TraceWrite(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Switches the trace on when traceOn is nonzero: the last run's file becomes "TRCPREV.INI" and a fresh
// file begins with its header. With 0 the trace stays off and no file is touched. Either way the
// database server's notices from now on go to the trace and its warnings also to the month's log.
void TraceStart(int traceOn);

// Writes the closing header line and switches the trace off.
void TraceEnd();
// True while the trace is on.
bool TraceOn();
