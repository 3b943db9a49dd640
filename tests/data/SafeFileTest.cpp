// Replacing a file through a new file under a hidden name of its own: the
// name is new for every save, fits beside any name the folder takes, and
// never touches a file the save did not make.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AddressFile.h"
#include "AddressList.h"
#include "Errors.h"
#include "TestFiles.h"

namespace quorvel {
namespace {

using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

void FillList(AddressList& list, const std::string& tag, int rows) {
    list.BeginAppend();
    for (int i = 0; i < rows; ++i) {
        const std::string n = tag + std::to_string(i);
        const std::string_view fields[FieldCount] = {n, "Vorname", "", "", "", "", "", ""};
        list.AppendFields(fields);
    }
    list.EndAppend(SortState{});
}

std::string Joined(const AddressList& list) {
    std::string bytes;
    for (size_t i = 0; i < list.Count(); ++i) bytes += std::string(list.Name(i)) + ",Vorname,,,,,,\r\n";
    return bytes;
}

std::vector<std::string> FolderNames(const std::string& dir) {
    std::vector<std::string> names;
    DIR* d = ::opendir(dir.c_str());
    while (dirent* e = ::readdir(d)) {
        const std::string n = e->d_name;
        if (n != "." && n != "..") names.push_back(n);
    }
    ::closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

TEST(HiddenName, OtherFilesStayAndEveryValidNameSaves) {
    const struct {
        const char* what;
        size_t nameLength;    // of the target
        int planted;          // 0 nothing, 1 a file of the user's, 2 a folder that cannot go
    } cases[] = {
        {"a file of the user's named as the old hidden name", 12, 1},
        {"a folder of that name, not empty", 12, 2},
        {"a name of 251 bytes", 251, 0},
        {"a name of 255 bytes", 255, 0},
    };
    AddressList list;
    FillList(list, "N", 20);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string name = "adressen.csv" + std::string(c.nameLength - 12, 'x');
        const std::string target = dir.File(name);
        WriteBytes(target, "Alt,,,,,,,\r\n");
        const std::string hidden = "." + name + ".new";
        if (c.planted == 1) WriteBytes(dir.File(hidden), "mine");
        if (c.planted == 2) {
            ASSERT_EQ(::mkdir(dir.File(hidden).c_str(), 0755), 0);
            WriteBytes(dir.File(hidden + "/inside"), "mine");
        }
        EXPECT_NO_THROW(SaveAddressFile(list, target));
        EXPECT_EQ(ReadBytes(target), Joined(list));
        std::vector<std::string> expected{name};
        if (c.planted != 0) expected.push_back(hidden);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(FolderNames(dir.Path()), expected);
        if (c.planted == 1) EXPECT_EQ(ReadBytes(dir.File(hidden)), "mine");
        if (c.planted == 2) EXPECT_EQ(ReadBytes(dir.File(hidden + "/inside")), "mine");
    }
}

TEST(HiddenName, SavesOfOneFileAtTheSameTimeAllSucceed) {
    TempDir dir;
    const std::string target = dir.File("adressen.csv");
    AddressList lists[2];
    FillList(lists[0], "A", 50);
    FillList(lists[1], "B", 60);
    constexpr int kSaves = 300;
    pid_t children[2];
    for (int k = 0; k < 2; ++k) {
        children[k] = ::fork();
        ASSERT_GE(children[k], 0);
        if (children[k] == 0) {
            int failed = 0;
            for (int i = 0; i < kSaves; ++i) {
                try {
                    SaveAddressFile(lists[k], target);
                } catch (const EInOutError&) {
                    ++failed;
                }
            }
            ::_exit(std::min(failed, 100));
        }
    }
    for (const pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "saves that failed (of " << kSaves << ")";
    }
    const std::string now = ReadBytes(target);
    EXPECT_TRUE(now == Joined(lists[0]) || now == Joined(lists[1]));
    EXPECT_EQ(FolderNames(dir.Path()), std::vector<std::string>{"adressen.csv"});
}

}  // namespace
}  // namespace quorvel
