#pragma once
// The rights check of every guarded action: the current operator passes at once when his letters
// and the requested letters both hold "V"; otherwise another operator identifies himself in the
// permission prompt and the action is allowed when he has one of the requested letters. He then
// stays the current operator; a refused or cancelled prompt leaves the current operator as it was.
// Every passed check is written to the monthly log.

// 1 passed, 0 refused (the caller then does nothing; the prompt has told the operator).
int CheckRights(const char* letters, const char* action);

// Runs the prompt. 1 allowed, 0 refused or cancelled. With keep nonzero the operator who was
// current before the prompt is put back also after a permission.
int AskPermission(const char* letters, int keep);
