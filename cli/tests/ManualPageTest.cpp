// The manual page and --help cannot drift apart: the page names every option
// and subcommand the usage text names, and no other, and tells every exit
// status.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "cli/CommandLine.h"

namespace reviv::cli {
namespace {

std::string readPage() {
    std::ifstream in(REVIV_CONVERT_MAN_PAGE);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The page as a reader sees its words: roff's escaped minus a plain '-', its
// font changes and the macro names of control lines gone.
std::string plainPage(const std::string& roff) {
    std::string plain;
    std::istringstream lines(roff);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with(".")) {
            const size_t space = line.find(' ');
            line = space == std::string::npos ? "" : line.substr(space);
        }
        for (size_t k = 0; k < line.size(); ++k) {
            if (line[k] == '\\' && k + 1 < line.size() && line[k + 1] == '-') {
                plain += '-';
                ++k;
            } else if (line[k] == '\\' && k + 2 < line.size() && line[k + 1] == 'f') {
                plain += ' ';
                k += 2;
            } else {
                plain += line[k];
            }
        }
        plain += '\n';
    }
    return plain;
}

// Every word that starts with '-' and a letter: -r, --out-dir, ...
std::set<std::string> optionsIn(const std::string& text) {
    std::set<std::string> options;
    for (size_t k = 0; k < text.size(); ++k) {
        const bool wordStart = k == 0 || !(std::isalnum(static_cast<unsigned char>(text[k - 1])) || text[k - 1] == '-');
        if (!wordStart || text[k] != '-') continue;
        size_t end = k;
        while (end < text.size() && text[end] == '-') ++end;
        if (end - k > 2 || end >= text.size() || !std::islower(static_cast<unsigned char>(text[end]))) continue;
        while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '-')) ++end;
        options.insert(text.substr(k, end - k));
        k = end;
    }
    return options;
}

TEST(ManualPage, NamesTheOptionsOfTheUsageText) {
    const std::string page = plainPage(readPage());
    ASSERT_FALSE(page.empty()) << REVIV_CONVERT_MAN_PAGE;
    const std::set<std::string> usage = optionsIn(usageText());
    // The finder itself: a sample of what the usage text must yield.
    for (const char* option : {"-r", "-h", "--out-dir", "--shard", "--midi-out", "--list"})
        EXPECT_TRUE(usage.count(option)) << option;
    EXPECT_EQ(optionsIn(page), usage);
    for (const char* subcommand : {"inspect", "live"}) {
        EXPECT_NE(std::string(usageText()).find(std::string(" ") + subcommand + " "), std::string::npos);
        EXPECT_NE(page.find(std::string(" ") + subcommand + " "), std::string::npos) << subcommand;
    }
}

TEST(ManualPage, HasTheSectionsOfAManualPage) {
    const std::string roff = readPage();
    for (const char* section : {".SH NAME\n", ".SH SYNOPSIS\n", ".SH DESCRIPTION\n", ".SH OPTIONS\n",
                                ".SH EXIT STATUS\n", ".SH FILES\n", ".SH EXAMPLES\n"})
        EXPECT_NE(roff.find(section), std::string::npos) << section;
    // Each exit status of the usage text has its own entry.
    const std::string exits = roff.substr(roff.find(".SH EXIT STATUS"));
    for (const char* status : {".B 0\n", ".B 1\n", ".B 2\n", ".B 3\n", ".B 4\n"})
        EXPECT_NE(exits.find(status), std::string::npos) << status;
}

}  // namespace
}  // namespace reviv::cli
