#pragma once
// The reader tests work on the program's own settings blocks; the fixture gives each test clean
// blocks and puts the program's back afterwards.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/params.h"
#include "common/reader_settings.h"
#include "common/registry_settings.h"
#include "devices/reader_line.h"

class ReaderSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedFlags_ = g_settingsFlags;
        savedParams_ = g_cardReaderParams;
        savedQParams_ = qparams;
        std::memset(&g_settingsFlags, 0, sizeof g_settingsFlags);
        std::memset(&g_cardReaderParams, 0, sizeof g_cardReaderParams);
        ReaderRxBuffer.clear();
    }
    void TearDown() override {
        g_settingsFlags = savedFlags_;
        g_cardReaderParams = savedParams_;
        qparams = savedQParams_;
        ReaderRxBuffer.clear();
    }

    // Hands the chunks to the line one receive event each and collects what the handler got.
    template <class Parse>
    static std::vector<int> Feed(ReaderLine& line, const std::vector<std::string>& chunks, Parse parse) {
        std::vector<int> results;
        line.SetReceiveHandler([&] { results.push_back(parse()); });
        for (const std::string& chunk : chunks)
            line.Deliver(SerialControl::Event::Receive, chunk);
        line.SetReceiveHandler(nullptr);
        return results;
    }

private:
    SettingsFlags savedFlags_;
    CardReaderParams savedParams_;
    QParams savedQParams_;
};
