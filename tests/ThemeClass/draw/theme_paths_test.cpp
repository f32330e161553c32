/*
 * Tests the string rules that turn theme and profile settings into folders and file paths, working
 * on std::string with both backslash and slash separators. Theme folders are resolved against the
 * program folder, and a module path yields the program folder itself. Profile files are joined to
 * a folder, and folders get a search pattern. A theme's name comes from its folder, and the last
 * separator can be found in a whole string or in a prefix. Each rule is a case table with the
 * expected string.
 */
#include <gtest/gtest.h>

#include <string>

#include "ThemeClass/draw/ThemePaths.h"

// A path with a drive letter is kept; anything else is appended to the program folder. A leading
// dot followed by a separator drops only the dot, leaving a doubled separator. A backslash is
// added at the end when missing, so an empty path gives the program folder plus one backslash.
TEST(ThemeFolder, PathRules) {
    const std::string app = "C:\\A\\B\\";
    struct Case {
        const char* name;
        std::string path;
        std::string want;
    };
    const Case cases[] = {
        {"drive path stays whole", "C:\\Skins\\Blue", "C:\\Skins\\Blue\\"},
        {"drive path with its backslash", "D:\\Skin\\", "D:\\Skin\\"},
        {"relative path", "Skin", "C:\\A\\B\\Skin\\"},
        {"dot backslash loses its dot", ".\\Skin", "C:\\A\\B\\\\Skin\\"},
        {"dot slash loses its dot", "./Skin", "C:\\A\\B\\/Skin\\"},
        // The parent folder must stay the parent folder.
        {"dot dot backslash stays", "..\\Skin", "C:\\A\\B\\..\\Skin\\"},
        {"dot dot slash stays", "../Skin", "C:\\A\\B\\../Skin\\"},
        {"a name starting with a dot stays", ".hidden", "C:\\A\\B\\.hidden\\"},
        {"empty path is the program folder", "", "C:\\A\\B\\\\"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.want, skin::ThemeFolderFor(c.path, app)) << c.name;
}

// The result keeps everything up to and including the last backslash; a bare file name gives
// ".\\".
TEST(AppFolder, FolderOfTheModule) {
    struct Case {
        const char* name;
        std::string module;
        std::string want;
    };
    const Case cases[] = {
        {"program in a folder", "C:\\A\\B\\prog.exe", "C:\\A\\B\\"},
        {"program at the root", "C:\\prog.exe", "C:\\"},
        {"Korean folder", "C:\\\xB0\xA1\\prog.exe", "C:\\\xB0\xA1\\"},
        {"no folder at all", "prog.exe", ".\\"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.want, skin::FolderOfModule(c.module)) << c.name;
}

TEST(Profiles, PathAndPattern) {
    // A name without a drive is joined to the folder; a path with a drive is returned unchanged.
    EXPECT_EQ("C:\\A\\info.ini", skin::ProfilePathFor("info.ini", "C:\\A\\"));
    EXPECT_EQ("D:\\x.ini", skin::ProfilePathFor("D:\\x.ini", "C:\\A\\"));
    struct Case {
        std::string folder;
        std::string want;
    };
    const Case cases[] = {{"C:\\Skin", "C:\\Skin\\*.*"},
                          {"C:\\Skin\\", "C:\\Skin\\*.*"},
                          {"C:/Skin/", "C:/Skin/*.*"}};
    // A backslash is added only when the folder does not already end in a separator, so an
    // existing slash is kept.
    for (const Case& c : cases) EXPECT_EQ(c.want, skin::FolderPattern(c.folder)) << c.folder;
}

// One trailing separator is ignored, and the name is the text after the last separator before it.
TEST(ThemeName, LastComponent) {
    struct Case {
        std::string dir;
        std::string want;
    };
    const Case cases[] = {{"", ""},
                          {"C:\\Skins\\Blue\\", "Blue"},
                          {"C:\\Skins\\Blue", "Blue"},
                          {"C:/Skins/Red/", "Red"},
                          {"Blue\\", "Blue"},
                          {"\\Blue\\", "\\Blue"}};
    for (const Case& c : cases) EXPECT_EQ(c.want, skin::ThemeNameOf(c.dir)) << c.dir;
}

// Both return the index of the last match or -1. The prefix form searches only the first count
// characters, so 3 on "a\\b\\c" sees "a\\b" and finds 1. A count beyond the length searches the
// whole text.
TEST(FindLast, WholeAndPrefix) {
    struct Case {
        const char* name;
        std::string text;
        int count;  // -1: the whole text
        int want;
    };
    const Case cases[] = {
        {"last of several", "a\\b\\c", -1, 3},
        {"none", "abc", -1, -1},
        {"at 0", "\\abc", -1, 0},
        {"prefix stops before the last", "a\\b\\c", 3, 1},
        {"prefix longer than the text", "a\\b", 99, 1},
        {"empty prefix", "\\a", 0, -1},
    };
    for (const Case& c : cases) {
        const int got = c.count < 0 ? skin::FindLast(c.text, '\\')
                                    : skin::FindLastInPrefix(c.text, '\\', c.count);
        EXPECT_EQ(c.want, got) << c.name;
    }
}
