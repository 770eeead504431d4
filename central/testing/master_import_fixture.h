#pragma once
// The master-data import's fixture: every member's table on the central side, and the local and
// central rows of two registers the import and its dialog run over.

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "central/master_import.h"
#include "central/testing/central_fixture.h"

namespace central::testing {

class MasterImportTest : public CentralTest {
protected:
    void SetUp() override;

    void CreateRemote(const char* table);
    // Replaces a central table by one of untyped columns: the member's columns but `without`.
    void ReplaceRemote(const ImportMember& m, const std::string& without);
    void Remote(const std::string& sql);

    struct Run {
        int ok = 0;
        std::string error;
        std::vector<std::string> messages;
        std::vector<std::string> statuses;
        std::array<std::string, kImportMemberCount> counts;
    };
    Run Import(const char* reg, const char* mt, const std::vector<int>& checkBoxes);
    static size_t MemberIndex(const char* importer);
    std::string Local(const std::string& sql);
    void ReadText(const std::string& sql, char (&value)[256]);
    // Rows and active rows of every table the import writes, and the settings it changes.
    std::string LocalState();

    // Local data before the import: register 01's operator, payment method, partners P9 and K1,
    // a cost centre, a component and a grouping of another register.
    void LocalBefore();
    // Two registers on the server.
    void RemoteTwoRegisters();
    std::vector<int> AllBoxes();
};

}  // namespace central::testing
