#pragma once
// The trace file: a diagnostic line for nearly every database function and many start-up steps.
// Written only while the trace is on (settings value Params\Trace); otherwise every call returns at once.

// printf-style; one line per call, stamped with the local time to the millisecond.
void TraceWrite(const char* format, ...) __attribute__((format(printf, 1, 2)));
