/*
 * Records every rights check or permission prompt before returning the preset answer, with a null
 * string stored as empty.
 */
#include "ui/scripted_program_services.h"

int ScriptedProgramServices::CheckRights(const char* letters, const char* action) {
    requests_.push_back({letters != nullptr ? letters : "", action != nullptr ? action : ""});
    return rightsAnswer;
}

int ScriptedProgramServices::AskPermission(const char* letters, int) {
    requests_.push_back({letters != nullptr ? letters : "", ""});
    return permissionAnswer;
}
