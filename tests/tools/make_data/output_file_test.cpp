// What make_data --height-map does with each kind of thing that OUT names,
// run as the test's user and, when that is root, once more as "nobody": the
// exact line, the status, and that nothing at OUT or IN changed (bytes, mode,
// inode, kind, a link's text) and nothing new was left in the folder; or,
// where the write is allowed, that the right file was replaced and kept its
// mode. The table runs once with OUT a BMP's name and once with a PNG's: both
// forms are written under the same rules. Then a signal, or a file size
// limit, in the middle of the write: the old OUT stays, and no temporary
// file is left beside it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <set>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/socket_file.h"

namespace {

const uid_t nobody = 65534;

// All that the test compares of a name: what lstat says, a link's text, the
// bytes of a regular file.
struct Entry {
    bool exists = false;
    mode_t mode = 0;  // kind and permission bits
    ino_t inode = 0;
    dev_t rdev = 0;
    std::string link;
    std::string bytes;
    bool operator==(const Entry& o) const {
        return exists == o.exists && mode == o.mode && inode == o.inode && rdev == o.rdev && link == o.link &&
               bytes == o.bytes;
    }
};

Entry look(const std::string& path) {
    Entry e;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return e;
    e.exists = true;
    e.mode = st.st_mode;
    e.inode = st.st_ino;
    e.rdev = st.st_rdev;
    if (S_ISLNK(st.st_mode)) e.link = std::filesystem::read_symlink(path).string();
    if (S_ISREG(st.st_mode)) e.bytes = readFile(path);
    return e;
}

std::set<std::string> namesIn(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
}

const std::string oldBytes = "an old file";

// How a case lays out its folder: IN is in.pgm, OUT is out (or what the case
// names), each with the run's ending (".png", or none); `write` is the name
// whose file a successful run replaces.
enum class Layout { none, file, readOnly, characterDevice, fifo, socket, folder, linkToFile, linkToNowhere,
                   sameName, linkToInput, hardLinkToInput, unwritableFolder };

// Makes the case's things in `dir`; answers false with `skip` set when the
// system will not make one (mknod in a container, say).
bool setUp(Layout layout, const std::string& dir, const std::string& ending, uid_t owner, std::string& skip) {
    const std::string out = dir + "/out" + ending;
    switch (layout) {
    case Layout::none:
    case Layout::sameName:
        return true;
    case Layout::file:
        return writeFile(out, oldBytes) && chmod(out.c_str(), 0640) == 0 && chown(out.c_str(), owner, owner) == 0;
    case Layout::readOnly:
        return writeFile(out, oldBytes) && chmod(out.c_str(), 0444) == 0 && chown(out.c_str(), owner, owner) == 0;
    case Layout::characterDevice:
        // The null device's numbers, made in the scratch folder.
        if (mknod(out.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
            skip = std::string("mknod is refused here: ") + std::strerror(errno);
            return false;
        }
        return true;
    case Layout::fifo:
        return mkfifo(out.c_str(), 0666) == 0;
    case Layout::socket:
        if (!makeSocketFile(out)) skip = "no socket of that name here";
        return skip.empty();
    case Layout::folder:
        return mkdir(out.c_str(), 0777) == 0;
    case Layout::linkToFile:
        return writeFile(dir + "/target.bmp", oldBytes) && chmod((dir + "/target.bmp").c_str(), 0640) == 0 &&
               chown((dir + "/target.bmp").c_str(), owner, owner) == 0 && symlink("target.bmp", out.c_str()) == 0;
    case Layout::linkToNowhere:
        return symlink("missing.bmp", out.c_str()) == 0;
    case Layout::linkToInput:
        return symlink(("in.pgm" + ending).c_str(), out.c_str()) == 0;
    case Layout::hardLinkToInput:
        return link((dir + "/in.pgm" + ending).c_str(), out.c_str()) == 0;
    case Layout::unwritableFolder:
        return mkdir((dir + "/shut").c_str(), 0755) == 0;
    }
    return false;
}

// A name of the table with the run's ending in place of its "*".
std::string named(std::string name, const std::string& ending) {
    const std::size_t star = name.find('*');
    if (star != std::string::npos) name.replace(star, 1, ending);
    return name;
}

TEST(OutputFile, EachKindOfOutIsReplacedOnlyWhenItIsARegularFileTheUserMayWrite) {
    const struct {
        const char* name;
        Layout layout;
        const char* out;  // OUT, in the case's folder; "*" stands for the run's ending
        // The line after "make_data: OUT: ", or "" for a run that writes; for
        // the unprivileged user where that differs.
        std::string line, lineAsNobody;
        const char* written;  // the name whose file a successful run replaces
    } cases[] = {
        {"nothing there yet", Layout::none, "out*", "", "", "out*"},
        {"a file the user may write", Layout::file, "out*", "", "", "out*"},
        {"a read-only file", Layout::readOnly, "out*", "", "not writable (Permission denied)", "out*"},
        {"a character device", Layout::characterDevice, "out*",
         "is a character device, not a regular file: it is left as it is", "same", ""},
        {"a FIFO", Layout::fifo, "out*", "is a FIFO, not a regular file: it is left as it is", "same", ""},
        {"a socket", Layout::socket, "out*", "is a socket, not a regular file: it is left as it is", "same", ""},
        {"a folder", Layout::folder, "out*", "is a folder, not a file: it is left as it is", "same", ""},
        {"a link to a file: its target is replaced", Layout::linkToFile, "out*", "", "", "target.bmp"},
        {"a link to nowhere", Layout::linkToNowhere, "out*",
         "is a link to nowhere: nothing is written through it (to missing.bmp)", "same", ""},
        {"the input by the same name", Layout::sameName, "in.pgm*", "is the input (the same file as IN)", "same", ""},
        {"a link to the input", Layout::linkToInput, "out*", "is the input (the same file as IN)", "same", ""},
        {"a hard link to the input", Layout::hardLinkToInput, "out*", "is the input (the same file as IN)", "same",
         ""},
        {"a new name in a folder the user may not write", Layout::unwritableFolder, "shut/out*", "",
         "cannot write it (Permission denied)", "shut/out*"},
    };
    const struct {
        const char* ending;
        std::string mark;  // how the written file begins
    } forms[] = {{"", "BM"}, {".png", "\x89PNG"}};
    std::vector<uid_t> users{geteuid()};
    if (geteuid() == 0) users.push_back(nobody);
    for (const auto& form : forms) {
        for (const uid_t user : users) {
            for (const auto& c : cases) {
                SCOPED_TRACE(std::string(c.name) + (user == nobody ? ", as nobody" : "") + ", OUT " +
                             named(c.out, form.ending));
                const ScratchDir scratch;
                // The program and the case's folder where the user may reach them.
                ASSERT_EQ(chmod(scratch.path().c_str(), 0755), 0);
                const std::string program = scratch / "make_data";
                std::filesystem::copy_file(MAKE_DATA_EXE, program);
                const std::string dir = scratch / "case";
                const std::string home = scratch / "home";
                ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
                ASSERT_EQ(mkdir(home.c_str(), 0755), 0);
                ASSERT_EQ(chown(dir.c_str(), user, user), 0);
                ASSERT_EQ(chown(home.c_str(), user, user), 0);
                const std::string in = dir + "/in.pgm" + form.ending;  // PGM bytes: a picture is told by its bytes
                ASSERT_TRUE(writeFile(in, std::string("P5\n2 2\n255\n\1\2\3\4")));
                ASSERT_EQ(chmod(in.c_str(), 0644), 0);
                std::string skip;
                if (!setUp(c.layout, dir, form.ending, user, skip)) {
                    ASSERT_FALSE(skip.empty()) << "could not lay out the case: " << std::strerror(errno);
                    std::cout << "[ SKIPPED  ] " << c.name << ": " << skip << "\n";
                    continue;
                }
                const std::string out = dir + "/" + named(c.out, form.ending);
                const std::string writtenName = named(c.written, form.ending);
                const std::set<std::string> namesBefore = namesIn(dir);
                const Entry outBefore = look(out), inBefore = look(in);
                const Entry writtenBefore = !writtenName.empty() ? look(dir + "/" + writtenName) : Entry();

                ChildOptions options;
                options.timeoutSeconds = 20;
                options.extraEnv = {"HOME=" + home};
                if (user != geteuid()) options.user = int(user);
                const ChildResult r = runChild({program, "--height-map", in, out}, "", options);
                ASSERT_FALSE(r.timedOut);
                if (options.user >= 0 && (r.exitStatus == 126 || r.exitStatus == 127))
                    GTEST_SKIP() << "cannot run as the unprivileged user here";
                std::string line = user == nobody && c.lineAsNobody != "same" ? c.lineAsNobody : c.line;
                const std::size_t input = line.find("IN)");
                if (input != std::string::npos) line.replace(input, 2, in);

                if (!line.empty()) {
                    EXPECT_EQ(r.err, "make_data: " + out + ": " + line + "\n");
                    EXPECT_EQ(r.exitStatus, 2);
                    EXPECT_TRUE(look(out) == outBefore) << "OUT changed";
                    EXPECT_TRUE(look(in) == inBefore) << "IN changed";
                    EXPECT_EQ(namesIn(dir), namesBefore);
                    continue;
                }
                EXPECT_EQ(r.err, "");
                EXPECT_EQ(r.exitStatus, 0);
                const std::string written = dir + "/" + writtenName;
                const Entry after = look(written);
                ASSERT_TRUE(S_ISREG(after.mode));
                EXPECT_EQ(after.bytes.substr(0, form.mark.size()), form.mark);
                // A replaced file keeps its mode; a new one gets the umask's.
                const mode_t mask = umask(0);
                umask(mask);
                EXPECT_EQ(after.mode & 07777, writtenBefore.exists ? writtenBefore.mode & 07777 : 0666 & ~mask);
                if (writtenBefore.exists) {
                    EXPECT_NE(after.inode, writtenBefore.inode) << "written in place";
                }
                if (c.layout == Layout::linkToFile) {
                    EXPECT_TRUE(look(out) == outBefore) << "the link changed";
                }
                EXPECT_TRUE(look(in) == inBefore) << "IN changed";
                std::set<std::string> namesWanted = namesBefore;
                if (c.layout == Layout::none) namesWanted.insert(writtenName);
                EXPECT_EQ(namesIn(dir), namesWanted) << "a temporary file was left";
            }
        }
    }
}

// Whether the folder takes files with no name (O_TMPFILE): tmpfs, ext4,
// XFS and Btrfs do; others make make_data name its temporary file.
bool takesUnnamedFiles(const std::string& dir) {
#ifdef O_TMPFILE
    const int fd = open(dir.c_str(), O_TMPFILE | O_WRONLY, 0600);
    if (fd < 0) return false;
    close(fd);
    return true;
#else
    (void)dir;
    return false;
#endif
}

// A signal that ends make_data halfway through writing OUT (sent from a
// preloaded write, once half the bytes are out) leaves the old OUT as it
// was and nothing else in its folder, and the process ends by that signal.
// Each with an unnamed temporary file, and with a named one as on file
// systems without unnamed files; SIGKILL can be met only by the first.
TEST(OutputFile, ASignalWhileItWritesLeavesTheOldFileAndNoTemporaryOne) {
    const struct {
        int signal;
        bool named;
    } cases[] = {
        {SIGTERM, false}, {SIGINT, false}, {SIGHUP, false}, {SIGKILL, false},
        {SIGTERM, true},  {SIGINT, true},  {SIGHUP, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(strsignal(c.signal)) + (c.named ? ", a named temporary file" : ""));
        const ScratchDir scratch;
        if (!c.named && !takesUnnamedFiles(scratch.path())) {
            std::cout << "[ SKIPPED  ] " << strsignal(c.signal) << ": " << scratch.path()
                      << " takes no unnamed files\n";
            continue;
        }
        std::string pgm = "P5 64 64 255\n";
        for (int i = 0; i < 64 * 64; ++i) pgm += char(i * 7);
        ASSERT_TRUE(writeFile(scratch / "in.pgm", pgm));
        ASSERT_TRUE(writeFile(scratch / "out.bmp", oldBytes));
        const std::set<std::string> namesBefore = namesIn(scratch.path());
        const Entry outBefore = look(scratch / "out.bmp");

        ChildOptions options;
        options.timeoutSeconds = 20;
        options.extraEnv = {"LD_PRELOAD=" SIGNAL_MID_WRITE_SHIM, "SIGNAL_MID_WRITE=" + std::to_string(c.signal),
                            "ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0"};
        if (c.named) options.extraEnv.push_back("NO_UNNAMED_FILES=1");
        const ChildResult r =
            runChild({MAKE_DATA_EXE, "--height-map", scratch / "in.pgm", scratch / "out.bmp"}, "", options);
        EXPECT_FALSE(r.timedOut);
        EXPECT_EQ(r.signal, c.signal) << "status " << r.exitStatus << ": " << r.err;
        EXPECT_TRUE(look(scratch / "out.bmp") == outBefore) << "OUT changed";
        EXPECT_EQ(namesIn(scratch.path()), namesBefore) << "a temporary file was left";
    }
}

// A file size limit (ulimit -f, in blocks of 512 bytes) fails the write as
// a full disk would, instead of ending the process with its temporary file
// left: one line, status 2, the old OUT.
TEST(OutputFile, AFileSizeLimitIsOneLineAndLeavesTheOldFile) {
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "a named temporary file" : "an unnamed temporary file");
        const ScratchDir scratch;
        std::string pgm = "P5 64 64 255\n";
        pgm.resize(pgm.size() + 64 * 64, '\x80');
        ASSERT_TRUE(writeFile(scratch / "in.pgm", pgm));
        ASSERT_TRUE(writeFile(scratch / "out.bmp", oldBytes));
        const std::set<std::string> namesBefore = namesIn(scratch.path());
        ChildOptions options;
        options.timeoutSeconds = 20;
        options.extraEnv = {"LD_PRELOAD=" SIGNAL_MID_WRITE_SHIM, "ASAN_OPTIONS=verify_asan_link_order=0"};
        if (named) options.extraEnv.push_back("NO_UNNAMED_FILES=1");
        const std::string out = scratch / "out.bmp";
        const ChildResult r = runChild({"/bin/sh", "-c", "ulimit -f 8 && exec \"$0\" \"$@\"", MAKE_DATA_EXE,
                                        "--height-map", scratch / "in.pgm", out},
                                       "", options);
        EXPECT_EQ(r.signal, 0);
        EXPECT_EQ(r.exitStatus, 2);
        EXPECT_EQ(r.err, "make_data: " + out + ": cannot write it (File too large)\n");
        EXPECT_EQ(readFile(out), oldBytes);
        EXPECT_EQ(namesIn(scratch.path()), namesBefore) << "a temporary file was left";
    }
}

}  // namespace
