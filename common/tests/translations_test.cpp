/*
 * Checks two sources of translated text: the built-in interface texts, picked by slot number, and
 * the rows of language_table, read and written through the program's connection. Both follow the
 * language in the global qparams when none is passed, so tests that set it clear it again. The
 * database tests run once per engine; they save rows with QDbSaveLanguage and read them back with
 * Translate or QDbGetLanguage.
 */
#include "common/translations.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/db_core.h"
#include "common/params.h"
#include "schema/testing/database_test.h"

namespace {

// The code has to match exactly, letter case included: "en" and "SL" give the same slot 17 text as
// "CRO", while "EN" and "SLO" have their own.
TEST(TranslationsTest, InterfaceTextsFollowTheLanguageCodeExactly) {
    struct Case {
        const char* language;
        int slot;
        const char* text;
    };
    const Case cases[] = {
        {"EN", 17, "*Search*"},
        {"SLO", 17, "*Pregledovanje*"},
        {"CRO", 17, "*Pretraživanje*"},
        {"en", 17, "*Pretraživanje*"},
        {"SL", 17, "*Pretraživanje*"},
        {"", 25, "Istekao datum"},
        {"EN", 25, "Out off date"},
        {"SLO", 25, "Pretečen datum"},
        {"EN", 1, "Bangle must be activated ???"},
        {"EN", 52, "YOU CANN'T FINISH THE ACCOUNT BECAUSE THERE ARE\nOPEN BILLS"},
        {"SLO", 56, "Izpis dnevnih računov !!"},
        {"CRO", 56, "Štampa dnevnih računa !!"},
        {"EN", 31, ""},
    };
    for (const Case& c : cases) {
        LoadUiTexts(c.language);
        EXPECT_STREQ(UiText(c.slot), c.text) << c.language << " slot " << c.slot;
    }
    // Slots 0 and 57 must give an empty text and not a null pointer, which EXPECT_STREQ tells
    // apart.
    EXPECT_STREQ(UiText(0), "");
    EXPECT_STREQ(UiText(57), "");

    std::snprintf(qparams.LangDefault, sizeof qparams.LangDefault, "SLO");
    LoadUiTexts();
    EXPECT_STREQ(UiText(40), "IZHOD") << "the parameter block's language";
    // qparams is shared by the whole test program, so the language must not stay set for later
    // tests.
    qparams.LangDefault[0] = '\0';
}

class TranslationsDbTest : public schema::testing::DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        // Without a session there is nothing to attach; list then stays null, which is why
        // TearDown tests it before destroying it.
        if (!session) {
            return;
        }
        AttachProgramConnection(session);
        list = ListCreate();
    }
    void TearDown() override {
        if (list != nullptr) {
            ListDestroy(&list);
        }
        qparams.LangDefault[0] = '\0';
        DatabaseTest::TearDown();
    }
    ListAnchor* list = nullptr;
    char errmsg[kErrMsgSize] = "";
};

TEST_P(TranslationsDbTest, TranslateTakesTheCurrentLanguageOrTheDefault) {
    ASSERT_EQ(QDbSaveLanguage(&g_dbConnection, "EN", "TEC", "IZLAZ", "Exit   ", 2, errmsg), 1) << errmsg;
    ASSERT_EQ(QDbSaveLanguage(&g_dbConnection, "SLO", "TEC", "IZLAZ", "Izhod", 2, errmsg), 1) << errmsg;
    // Plain SQL puts a real NULL into var_value, to tell a row without text from a missing row.
    ASSERT_EQ(session->Execute("INSERT INTO language_table (jezik, form_name, var_name, var_value) "
                               "VALUES ('CRO', 'TEC', 'IZLAZ', NULL)"),
              0)
        << session->last().message;

    struct Case {
        const char* language;
        const char* expected;
    };
    const Case cases[] = {
        {"EN", "Exit"},   // stored with trailing blanks
        {"SLO", "Izhod"},
        {"CRO", ""},      // a NULL text is an empty text, not the default
        {"HR", "Izlaz"},  // no row for the language
    };
    for (const Case& c : cases) {
        std::snprintf(qparams.LangDefault, sizeof qparams.LangDefault, "%s", c.language);
        EXPECT_STREQ(Translate("TEC", "IZLAZ", "Izlaz"), c.expected) << c.language;
    }

    SqlDisconnect(&g_dbConnection);
    std::snprintf(qparams.LangDefault, sizeof qparams.LangDefault, "EN");
    EXPECT_STREQ(Translate("TEC", "IZLAZ", "Izlaz"), "Izlaz") << "without a connection";
    // Attached again so that the fixture is taken down with the connection as SetUp left it.
    SqlAttachSession(&g_dbConnection, session);
}

TEST_P(TranslationsDbTest, LanguageRowsAreSavedByModeAndListedInOrder) {
    struct Step {
        const char* language;
        const char* form;
        const char* variable;
        const char* text;
        int mode;
        int result;
        const char* errorPrefix;
    };
    // The steps build on each other and their order matters. Mode 2 inserts, 1 updates and 3
    // deletes; inserting an existing key fails, and so does updating or deleting a missing one.
    // Mode 9 returns 1 but adds no row: CRO was deleted just before, and the count below is still
    // 2.
    const Step steps[] = {
        {"EN", "TEC", "IZLAZ", "Exit", 2, 1, "QDbSaveLanguage"},
        {"CRO", "TEC", "IZLAZ", "Izlaz", 2, 1, "QDbSaveLanguage"},
        {"EN", "ABC", "OK", "  Okay  ", 2, 1, "QDbSaveLanguage"},
        {"EN", "TEC", "IZLAZ", "Exit", 2, 0, "Error insert language params:\n"},
        {"EN", "TEC", "IZLAZ", "Quit", 1, 1, "QDbSaveLanguage"},
        {"SLO", "TEC", "IZLAZ", "Izhod", 1, 0, "Error on update language:\n"},
        {"SLO", "TEC", "IZLAZ", "", 3, 0, "Error delete language paramas:\n"},
        {"CRO", "TEC", "IZLAZ", "", 3, 1, "QDbSaveLanguage"},
        {"CRO", "TEC", "IZLAZ", "", 9, 1, "QDbSaveLanguage"},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(QDbSaveLanguage(&g_dbConnection, s.language, s.form, s.variable, s.text, s.mode, errmsg), s.result)
            << s.language << " mode " << s.mode << ": " << errmsg;
        // Only the start of errmsg is compared. On success it is expected to begin with the
        // function's name, so it is not empty then either.
        EXPECT_EQ(std::strncmp(errmsg, s.errorPrefix, std::strlen(s.errorPrefix)), 0) << errmsg;
    }
    ASSERT_EQ(QDbGetLanguage(&g_dbConnection, list, errmsg), 1) << errmsg;
    ASSERT_EQ(ListCount(list), 2u);
    const TranslationRec* first = ListFirstAs<TranslationRec>(list);
    const TranslationRec* second = ListNextAs(first);
    // ABC was inserted after TEC and still comes first, so the list is not in insertion order.
    EXPECT_STREQ(first->form_name, "ABC");
    EXPECT_STREQ(first->var_value, "Okay") << "trimmed on both sides";
    EXPECT_STREQ(second->var_value, "Quit");
}

INSTANTIATE_TEST_SUITE_P(Engines, TranslationsDbTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
