// The platform layer's files and settings, and the settings file, start-up texts and save
// folders on top of them, in a data folder of the test's own.
#include "platform/plat.h"
#include "app/shell.h"
#include "frontend/frontend.h"
#include "world/setup.h"
#include "engine/base.h"
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <string>

namespace fs = std::filesystem;

// The data folder is read once per process, so it is set before any test runs.
static std::string MakeDataDir() {
    // mkdtemp writes the folder's real name over the six X characters, so the template is copied
    // into a writable buffer that ends in a zero byte.
    std::string t = (fs::temp_directory_path() / "velmora-plat-XXXXXX").string();
    std::vector<char> b(t.begin(), t.end());
    b.push_back(0);
    if (!mkdtemp(b.data())) abort();
    setenv("VELMORA_DATA", b.data(), 1);
    // A language inherited from the caller's shell would override the lang key that the settings
    // test reads from its file.
    unsetenv("VELMORA_LANG");
    return b.data();
}
// All tests in the program share this one folder, so a file left behind by one is seen by the
// next. That is why several of them remove what they wrote.
static const std::string gDir = MakeDataDir();

// An existing file is cut to the new bytes. The stream is a temporary that closes at the end of
// the statement, so the content can be read back as soon as this returns.
static void Put(const std::string& rel, const std::string& bytes) {
    fs::path p = fs::path(gDir) / rel;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// A missing file gives an empty string, the same as an empty file, so tests that care about
// existence ask fs::exists instead.
static std::string Get(const std::string& rel) {
    std::ifstream f(fs::path(gDir) / rel, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Expected paths go through fs::canonical because PlatDataDir gives the folder in that form, and
// the system's temporary folder may itself be reached through a link.
TEST(PlatFiles, GameNamesResolveWithoutCaseAndNeverLeaveTheDataFolder) {
    Put("intro/LOGO.avi", "x");
    Put("INFO/Info.Txt", "y");
    char out[4096];
    EXPECT_STREQ(PlatDataDir(), fs::canonical(gDir).c_str());
    ASSERT_EQ(PlatResolvePath("intro\\logo.AVI", out, sizeof out), 0);
    EXPECT_EQ(std::string(out), fs::canonical(gDir).string() + "/intro/LOGO.avi");
    ASSERT_EQ(PlatResolvePath("Info\\INFO.TXT", out, sizeof out), 0);
    EXPECT_EQ(std::string(out), fs::canonical(gDir).string() + "/INFO/Info.Txt");
    EXPECT_EQ(PlatResolvePath("intro\\.\\LOGO.AVI", out, sizeof out), 0);
    FILE* f = PlatFileOpen("INTRO\\logo.avi", "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(PlatFileSize(f), 1);
    fclose(f);

    // Refused are absolute names with either slash, a drive letter, an empty name, a missing file
    // and names with "..". The name "intro\.." is refused although it would end at the data folder
    // itself.
    for (const char* bad : {"/etc/passwd", "\\etc\\passwd", "..\\x", "intro\\..\\..\\x", "intro\\..",
                            "C:\\x", "", "intro\\missing.avi"})
        EXPECT_NE(PlatResolvePath(bad, out, sizeof out), 0) << bad;
    EXPECT_EQ(PlatFileOpen("..\\outside", "wb"), nullptr);
    EXPECT_EQ(PlatFileOpen("intro", "rb"), nullptr);   // a folder is not a file
    // A name that does not exist yet keeps its case below the part that does.
    ASSERT_EQ(PlatMapPath("INTRO\\New\\A.dat", out, sizeof out), 0);
    EXPECT_EQ(std::string(out), fs::canonical(gDir).string() + "/intro/New/A.dat");
    EXPECT_NE(PlatMapPath("intro\\LOGO.avi", out, 8), 0);   // does not fit
}

TEST(PlatFiles, AtomicWriteReplacesWholeAndListsOnlyFiles) {
    ASSERT_EQ(PlatWriteFileAtomic("w.bin", "abc", 3), 0);
    // The second content is shorter on purpose: bytes written over the old file in place would
    // read back as "dec".
    ASSERT_EQ(PlatWriteFileAtomic("w.bin", "de", 2), 0);
    EXPECT_EQ(Get("w.bin"), "de");
    EXPECT_FALSE(fs::exists(fs::path(gDir) / "w.bin.new"));
    // The write does not make a missing parent folder; it fails instead.
    EXPECT_NE(PlatWriteFileAtomic("nofolder\\w.bin", "x", 1), 0);

    SaveFoldersCreate();
    EXPECT_TRUE(fs::is_directory(fs::path(gDir) / "save/temp"));
    Put("save/temp/save03.dat", "1");
    Put("save/temp/save31.dat", "2");
    fs::create_directories(fs::path(gDir) / "save/temp/sub");
    TempFolderClear();
    // Only regular files are counted, so the test leaves open whether the subfolder itself
    // survives the clearing.
    int left = 0;
    for (const auto& e : fs::directory_iterator(fs::path(gDir) / "save/temp")) left += e.is_regular_file();
    EXPECT_EQ(left, 0);
    SaveFoldersCreate();   // again: nothing to do
}

TEST(PlatSettings, MissingFileIsTheMissingKeyCaseAndTheLanguageCanBeOverridden) {
    fs::remove(fs::path(gDir) / "velmora.cfg");
    char v[64] = "keep";
    // The read results differ: -1 without a settings file, 0 for an absent key, 1 for a value
    // found. The buffer keeps its old text in the first two cases.
    EXPECT_EQ(PlatSettingsOpen(), -1);
    EXPECT_EQ(PlatSettingsRead("SrcPath", v, sizeof v), -1);
    EXPECT_STREQ(v, "keep");

    Put("VELMORA.CFG", "# comment\r\n SrcPath = /media/cd \r\nlang=DE\nbroken line\n=x\n \r\n");
    // The warnings are written while the file is opened, so the capture has to start before that
    // call.
    testing::internal::CaptureStderr();
    ASSERT_EQ(PlatSettingsOpen(), 0);
    // The damaged lines are named; comments and blank lines are not.
    std::string warned = testing::internal::GetCapturedStderr();
    EXPECT_NE(warned.find("line 4 "), std::string::npos) << warned;
    EXPECT_NE(warned.find("line 5 "), std::string::npos) << warned;
    EXPECT_EQ(warned.find("line 1 "), std::string::npos) << warned;
    EXPECT_EQ(warned.find("line 6 "), std::string::npos) << warned;
    ASSERT_EQ(PlatSettingsRead("SrcPath", v, sizeof v), 1);
    EXPECT_STREQ(v, "/media/cd");
    ASSERT_EQ(PlatSettingsRead("Lang", v, sizeof v), 1);
    EXPECT_STREQ(v, "DE");
    strcpy(v, "keep");
    EXPECT_EQ(PlatSettingsRead("Missing", v, sizeof v), 0);
    EXPECT_STREQ(v, "keep");
    // The variable is set after the settings were opened and still wins, so it is looked up at the
    // time of the read.
    setenv("VELMORA_LANG", "IT", 1);
    ASSERT_EQ(PlatSettingsRead("Lang", v, sizeof v), 1);
    EXPECT_STREQ(v, "IT");
    unsetenv("VELMORA_LANG");
    char small[4];
    // Four bytes hold three characters and the terminator. A shortened value still returns 1, so
    // the result does not tell the caller about the cut.
    ASSERT_EQ(PlatSettingsRead("SrcPath", small, sizeof small), 1);
    EXPECT_STREQ(small, "/me");   // bounded
    fs::remove(fs::path(gDir) / "VELMORA.CFG");
}

TEST(SetupFile, RoundTripsAndADamagedFileLoadsNothing) {
    // The values set below differ from the defaults, so after the second SetupDefaults only a
    // successful load can bring them back.
    SetupDefaults();
    gSetup.displayMode = 2;
    gSetup.musicVolume = 77;
    snprintf(gPlayerName, sizeof gPlayerName, "Ania");
    snprintf(gGameName, sizeof gGameName, "Bitwa");
    ASSERT_EQ(SetupSave(), 1);
    std::string file = Get("setup.dat");
    ASSERT_GT(file.size(), 48u);
    // The tag is 19 characters, filled with blanks to 34 and then with six zero bytes to 40.
    std::string tag(" 'Velmora' ver 1.00");
    tag.resize(34, ' ');
    tag.append(6, '\0');
    EXPECT_EQ(file.substr(0, 40), tag);

    SetupDefaults();
    ASSERT_EQ(SetupLoad(), 1);
    EXPECT_EQ(gSetup.displayMode, 2);
    EXPECT_EQ(gSetup.musicVolume, 77);
    EXPECT_STREQ(gPlayerName, "Ania");
    EXPECT_STREQ(gGameName, "Bitwa");

    // Cut inside the settings block: refused, nothing taken over.
    Put("setup.dat", file.substr(0, 50));
    SetupDefaults();
    EXPECT_EQ(SetupLoad(), 0);
    EXPECT_EQ(gSetup.displayMode, 0);
    EXPECT_STREQ(gPlayerName, "<twoje imie>");
    // The damaged file is kept aside, not thrown away.
    EXPECT_EQ(Get("setup.dat.bad"), file.substr(0, 50));
    EXPECT_FALSE(fs::exists(fs::path(gDir) / "setup.dat"));
    // A block of another size is refused too.
    std::string other = file;
    // The file keeps its full length and just this byte of the block's stated size changes, unlike
    // the cut file above.
    other[44] = 87;
    Put("setup.dat", other);
    EXPECT_EQ(SetupLoad(), 0);
    // Removing a file that is already gone is no error, which matters when the refused load has
    // moved it aside. The load after it shows that a missing file gives 0 as well.
    fs::remove(fs::path(gDir) / "setup.dat");
    EXPECT_EQ(SetupLoad(), 0);
}

// The low byte goes first whatever the machine's own order: 1000000 becomes 40 42 0F 00 in
// hexadecimal.
static void PutI32(std::string& s, int32_t v) {
    for (int i = 0; i < 4; i++) s += char(uint8_t(v >> (8 * i)));
}

TEST(SetupFile, LobbyNameListsAreBoundedByTheFile) {
    // Three lists, the value, and a tail whose length byte claims 200 name bytes.
    std::string good;
    // Each list is a count of names, a count of bytes, then the names. Here two names take six
    // bytes with their terminators.
    PutI32(good, 2); PutI32(good, 6); good += std::string("ab\0cd\0", 6);
    PutI32(good, 0); PutI32(good, 0);
    PutI32(good, 1); PutI32(good, 3); good += std::string("xyz", 3);   // no terminator in the file
    PutI32(good, 42);
    std::string tail(7, '\1');
    tail[6] = char(200);
    good += tail + std::string(33, 'n');
    FILE* f = tmpfile();
    fwrite(good.data(), 1, good.size(), f);
    rewind(f);
    EXPECT_EQ(LobbyLoadNameLists(f), 0);
    fclose(f);
    f = tmpfile();
    EXPECT_EQ(LobbySaveNameLists(f), 0);
    // The size is 77 bytes: lists of 14, 8 and 11, the value's 4 and the tail's 40. The third list
    // therefore gains no terminator on the way through.
    EXPECT_EQ(ftell(f), long(good.size()));   // the tail written as 7 + 33 bytes
    fclose(f);

    // A list that claims more bytes than the file holds.
    std::string bad;
    PutI32(bad, 1); PutI32(bad, 1000000); bad += "abc";
    f = tmpfile();
    fwrite(bad.data(), 1, bad.size(), f);
    rewind(f);
    EXPECT_NE(LobbyLoadNameLists(f), 0);
    fclose(f);
    f = tmpfile();
    EXPECT_NE(LobbyLoadNameLists(f), 0);   // nothing at all
    fclose(f);
}

TEST(StartupTexts, AllThirteenReplaceTheCaptionsFewerKeepTheBuiltIn) {
    std::string twelve;
    for (int i = 0; i < 12; i++) twelve += "  \"Text " + std::to_string(i) + "\"\r\n; skipped\n";
    Put("Msgs.dat", twelve);
    // Known captions are set first, so a load that replaces them with only twelve texts would
    // show.
    gMsgDialog.caption = u"Velmora";
    gMsgDialog.okCaption = u"Ok";
    MsgsLoad();
    EXPECT_EQ(gMsgsCount, 12);
    EXPECT_EQ(std::u16string(gMsgDialog.caption), u"Velmora");
    EXPECT_EQ(std::u16string(gMsgsTexts[3]), u"Text 3");

    // The thirteenth text is too long and a fourteenth follows it, so one load checks both the cut
    // to MSGS_TEXT_CHARS - 1 and the stop at thirteen.
    std::string all = twelve + "\"" + std::string(400, 'z') + "\"\n\"extra\"\n";
    Put("msgs.DAT", all);
    // Where case matters to the file system there are now two files that match without case; the
    // old one must go or the load could pick it.
    fs::remove(fs::path(gDir) / "Msgs.dat");
    MsgsLoad();
    EXPECT_EQ(gMsgsCount, 13);
    EXPECT_EQ(std::u16string(gMsgDialog.caption), u"Text 0");
    EXPECT_EQ(std::u16string(gMsgDialog.okCaption), u"Text 2");
    EXPECT_EQ(std::u16string(gMsgsTexts[12]).size(), size_t(MSGS_TEXT_CHARS - 1));
    gMsgDialog.caption = u"Velmora";
    gMsgDialog.okCaption = u"Ok";
}

// A queue flooded with input still delivers the close, focus and music notifications.
TEST(PlatQueue, FullQueueDropsInputButKeepsTheProgramsOwnMessages) {
    PlatMsg m;
    // Messages left by earlier tests would take up places and spoil the counts.
    while (PlatPeekMessage(&m)) {}
    for (int i = 0; i < 5000; i++) PlatPostMessage(WM_MOUSEMOVE, 0, i);
    PlatPostMessage(MM_MCINOTIFY, 1, 0x4344);
    // The moves above carry 0 to 4999, so -1 marks the one posted after the queue was full.
    PlatPostMessage(WM_MOUSEMOVE, 0, -1);
    PlatPostMessage(WM_ACTIVATE, 0, 0);
    PlatPostMessage(WM_CLOSE, 0, 0);
    int moves = 0, notify = 0, activate = 0, close = 0;
    while (PlatPeekMessage(&m)) {
        moves += m.message == WM_MOUSEMOVE;
        notify += m.message == MM_MCINOTIFY && m.wParam == 1 && m.lParam == 0x4344;
        activate += m.message == WM_ACTIVATE;
        close += m.message == WM_CLOSE;
        if (m.message == WM_MOUSEMOVE) EXPECT_NE(m.lParam, -1) << "input past a full queue";
    }
    EXPECT_EQ(notify, 1);
    EXPECT_EQ(activate, 1);
    EXPECT_EQ(close, 1);
    // The three notifications count within the 4096 places, which leaves 4093 moves.
    EXPECT_EQ(moves + notify + activate + close, 4096);
}

TEST(PlatExit, TheFatalPathEmptiesTheTemporaryFolderAndReleasesTheLockButKeepsTheSettings) {
    SaveFoldersCreate();
    Put("save/temp/planet02.tmp", "t");
    Put("setup.dat", "the settings as they were");
    // The fatal path ends its process, so it runs in a child and the parent judges the exit status
    // and the files left. Statuses 9 and 8 tell which preparation failed; 2 is the one expected
    // from AppFatal.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        unsetenv("XDG_RUNTIME_DIR");   // lock and socket in the data folder
        if (PlatInstanceLock() != 1) _exit(9);
        if (PlatExitEmptyDir("save\\temp") != 0) _exit(8);
        gExitCleanup = PlatExitCleanup;
        AppFatal("a test of the fatal path");
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // The exit status has a meaning only after a normal exit, not after death by a signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_TRUE(fs::is_empty(fs::path(gDir) / "save/temp"));
    EXPECT_FALSE(fs::exists(fs::path(gDir) / ".velmora.sock"));
    EXPECT_EQ(Get("setup.dat"), "the settings as they were");
    // This text is no valid settings file and would disturb a later test that loads one.
    fs::remove(fs::path(gDir) / "setup.dat");
}
