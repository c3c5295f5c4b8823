/*
 * Exercises ZipArchive in both directions: reading archives that other tools wrote and patched,
 * and writing archives that Python's zipfile then verifies. Each read test builds its input with
 * python() and extracts it through extract(). extract() opens the archive, extracts it into a
 * folder and closes it, with a RecordingDelegate attached. The test then compares the delegate's
 * messages and the tree() listing of the folder with what it expects. The write tests call
 * CreateZipFile2, addFileToZip and CloseZipFile2 in that order and hand the result to a Python
 * check.
 */
#include "MapData/ZipArchive.h"

#include "TestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <iterator>
#include <random>

// Archives here are made by Python's zipfile and the zip tool, never by the code under
// test, and hostile ones are patched byte by byte after zipfile wrote them.

namespace plexa {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Helpers for the Python snippets: `out` is the archive path.
const char* const kZipTools = R"PY(
import struct, sys, zipfile
out = sys.argv[1]

def entry(z, name, data, method=zipfile.ZIP_DEFLATED):
    info = zipfile.ZipInfo(name)
    info.compress_type = method
    info.external_attr = 0o644 << 16
    z.writestr(info, data)

def symlink(z, name, target):
    info = zipfile.ZipInfo(name)
    info.create_system = 3
    info.external_attr = 0o120777 << 16
    z.writestr(info, target)

def headers(data, name):
    eocd = data.rindex(b'PK\x05\x06')
    count, size, pos = struct.unpack_from('<HII', data, eocd + 10)
    for _ in range(count):
        n, m, k = struct.unpack_from('<HHH', data, pos + 28)
        local = struct.unpack_from('<I', data, pos + 42)[0]
        if data[pos + 46:pos + 46 + n] == name.encode():
            return local, pos
        pos += 46 + n + m + k
    raise KeyError(name)

# Rewrites fields of entry `name` in both its local and its central header.
def patch(name, crc=None, size=None, first_data_byte=None, local_signature=None):
    data = bytearray(open(out, 'rb').read())
    local, central = headers(data, name)
    if crc is not None:
        struct.pack_into('<I', data, local + 14, crc)
        struct.pack_into('<I', data, central + 16, crc)
    if size is not None:
        struct.pack_into('<I', data, local + 22, size)
        struct.pack_into('<I', data, central + 24, size)
    if first_data_byte is not None:
        n, m = struct.unpack_from('<HH', data, local + 26)
        data[local + 30 + n + m] = first_data_byte
    if local_signature is not None:
        data[local:local + 4] = local_signature
    open(out, 'wb').write(bytes(data))
)PY";

// Runs the Python `body` after the helpers above, with `archive` as `out`.
void python(const test::TempDir& dir, const std::string& body, const std::string& archive)
{
    // The helpers are prepended so the snippet can call entry, symlink and patch. The script is
    // saved in the temporary folder, which is why make_zip.py shows up in listings of that folder.
    const std::string script = dir.write("make_zip.py", std::string(kZipTools) + body);
    // The archive path reaches the script as sys.argv[1], which the helpers bind to out.
    const std::string command = "python3 '" + script + "' '" + archive + "'";
    // A failing ASSERT here returns only from python(), not from the calling test. The snippet is
    // streamed so the failure shows which script it was.
    ASSERT_EQ(std::system(command.c_str()), 0) << body;
}

// Reads a whole file as bytes. A file that cannot be opened reads as an empty string, because the
// stream's buffer reports end of input at once.
std::string contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Yields the same noise for the same seed, so tile data barely compresses and is identical on
// every run. Only the low byte of each 32-bit draw is kept.
std::string randomBytes(size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(random() & 0xff);
    return bytes;
}

// Everything below `root`, relative and sorted: folders end in "/", links in "@".
std::vector<std::string> tree(const fs::path& root)
{
    std::vector<std::string> items;
    for (const auto& item : fs::recursive_directory_iterator(root)) {
        std::string name = fs::relative(item.path(), root).string();
        // is_symlink is tested first because is_directory follows links, so a link to a folder
        // would otherwise get "/". The iterator does not descend into linked folders with its
        // default options.
        if (item.is_symlink())
            name += "@";
        else if (item.is_directory())
            name += "/";
        items.push_back(name);
    }
    // Sorted so that listings compare equal whatever order the file system returns entries in.
    std::sort(items.begin(), items.end());
    return items;
}

// Keeps every error message and every path it is asked about, in order, and answers each question
// with answer.
class RecordingDelegate : public IZipArchiveDelegate {
public:
    void ErrorMessage(const std::string& message) override { messages.push_back(message); }
    std::optional<bool> OverWriteOperation(const std::string& path) override
    {
        asked.push_back(path);
        return answer;
    }

    std::vector<std::string> messages;
    std::vector<std::string> asked;
    // Returned unchanged by every OverWriteOperation call. Left as nullopt, the delegate gives no
    // opinion.
    std::optional<bool> answer;
};

// A delegate that provides neither operation.
class SilentDelegate : public IZipArchiveDelegate { };

// What one extract() call saw: whether opening and extracting succeeded, and the messages reported
// along the way.
struct Extraction {
    bool opened = false;
    bool extracted = false;
    std::vector<std::string> messages;
};

// Runs the whole read sequence on a fresh ZipArchive. Extraction is attempted even after a failed
// open, so tests can check what UnzipFileTo reports then.
Extraction extract(const std::string& archive, const std::string& destination, bool overWrite = true)
{
    const auto delegate = std::make_shared<RecordingDelegate>();
    ZipArchive zip;
    zip.setDelegate(delegate);
    Extraction result;
    result.opened = zip.UnzipOpenFile(archive);
    result.extracted = zip.UnzipFileTo(destination, overWrite);
    // Closing is expected to succeed in every case, even when the open failed.
    EXPECT_TRUE(zip.UnzipCloseFile());
    // Copied before the function returns and the delegate's last owner goes away.
    result.messages = delegate->messages;
    return result;
}

TEST(ZipArchiveRead, ExtractsWhatZipfileAndTheZipToolWrote)
{
    test::TempDir dir;
    // The files cover an empty file, tiles of several chunks each, and long repetitive text that
    // deflates well.
    const std::map<std::string, std::string> files = {
        {"project.xml", test::mapXml("<storeid>12</storeid>")},
        {"empty.txt", ""},
        // Several chunks each, one of them not a whole number of chunks.
        {"tiles/1/0_0.png", randomBytes(3 * ZipArchive::kChunkSize, 1)},
        {"tiles/2/0_1.png", randomBytes(10001, 2)},
        {"tiles/2/text.txt", std::string(50000, 'a')},
    };
    for (const auto& [name, data] : files)
        dir.write("src/" + name, data);
    // An empty folder can only reach the archive as a folder entry, so its presence after
    // extraction shows folder entries are created.
    fs::create_directories(dir.path() / "src/tiles/empty-folder");

    struct Maker {
        const char* name;
        std::string command;
    };
    const std::string src = dir / "src";
    // The zipfile maker stores the .png tiles and deflates the rest, so both methods get read. It
    // also adds a folder entry for every folder. zip -r runs from inside src so that the entry
    // names are relative.
    const Maker makers[] = {
        {"python zipfile, folder entries, stored and deflated",
            "python3 -c \"import os, sys, zipfile\n"
            "with zipfile.ZipFile(sys.argv[2], 'w', zipfile.ZIP_DEFLATED) as z:\n"
            "    for root, dirs, names in os.walk(sys.argv[1]):\n"
            "        for d in dirs: z.write(os.path.join(root, d), os.path.relpath(os.path.join(root, d), sys.argv[1]))\n"
            "        for n in names:\n"
            "            p = os.path.join(root, n)\n"
            "            z.write(p, os.path.relpath(p, sys.argv[1]),\n"
            "                zipfile.ZIP_STORED if n.endswith('.png') else zipfile.ZIP_DEFLATED)\n"
            "\" '" + src + "' '" + (dir / "zipfile.zip") + "'"},
        {"zip -r", "cd '" + src + "' && zip -qr '" + (dir / "tool.zip") + "' ."},
    };
    // Kept in the same order as makers, because the loop pairs them by index.
    const std::string archives[] = {dir / "zipfile.zip", dir / "tool.zip"};
    for (size_t i = 0; i < std::size(makers); ++i) {
        SCOPED_TRACE(makers[i].name);
        ASSERT_EQ(std::system(makers[i].command.c_str()), 0);
        // Each maker extracts into its own folder, e.g. out0 and out1, so one tool's output cannot
        // hide a gap in the other's.
        const std::string destination = dir / ("out" + std::to_string(i));

        const Extraction result = extract(archives[i], destination);
        EXPECT_TRUE(result.opened);
        EXPECT_TRUE(result.extracted);
        EXPECT_THAT(result.messages, IsEmpty());
        // Comparing the trees also checks that every folder, including the empty one, came out as
        // a folder and not as a file.
        EXPECT_EQ(tree(destination), tree(src));
        for (const auto& [name, data] : files)
            EXPECT_EQ(contents(fs::path(destination) / name), data) << name;
    }
}

TEST(ZipArchiveRead, BackslashesSeparateFolders)
{
    test::TempDir dir;
    const std::string archive = dir / "windows.zip";
    // Entry names use only backslashes, including a folder entry that ends in one. The expected
    // tree shows every backslash taken as a folder separator, with the intermediate folders
    // created.
    python(dir, R"PY(
with zipfile.ZipFile(out, 'w') as z:
    entry(z, 'default\\', b'')
    entry(z, 'default\\project.xml', b'<map-metadata/>')
    entry(z, 'default\\tiles\\1\\0_0.png', b'png')
)PY", archive);

    const Extraction result = extract(archive, dir / "out");
    EXPECT_TRUE(result.extracted);
    EXPECT_THAT(result.messages, IsEmpty());
    EXPECT_THAT(tree(dir / "out"), ElementsAre("default/", "default/project.xml", "default/tiles/",
                                        "default/tiles/1/", "default/tiles/1/0_0.png"));
    EXPECT_EQ(contents(dir / "out/default/tiles/1/0_0.png"), "png");
}

TEST(ZipArchiveRead, EntriesThatWouldLeaveTheFolderAreSkippedAndReported)
{
    test::TempDir dir;
    // Deep enough that every escape below would land inside the temporary folder,
    // where the listing at the end would show it.
    const std::string destination = dir / "a/b/out";
    // An absolute name pointing beside the destination. The outside folder is created only after
    // the archive is written, so the final listing shows whether anything landed in it.
    const std::string absolute = dir / "outside/absolute.txt";
    // Parent steps with either separator, two names ("deep/.." and "./") that resolve to the
    // destination itself, an absolute path, the root and an empty name. Each is expected to be
    // reported and nothing of it written.
    const std::vector<std::string> unsafe = {
        "../escape1.txt",
        "deep/../../escape2.txt",
        "..\\escape3.txt",
        "deep\\..\\..\\..\\escape4.txt",
        "deep/..",
        absolute,
        "/",
        "",
        "./",
    };
    // ok1.txt before and deep/ok2.txt after the rejected names show that skipping an entry does
    // not end the extraction.
    std::string body = "with zipfile.ZipFile(out, 'w') as z:\n    entry(z, 'ok1.txt', b'ok')\n";
    // Raw triple-quoted Python strings keep the backslashes in the names exactly as written.
    for (const std::string& name : unsafe)
        body += "    entry(z, " + std::string("r'''") + name + "''', b'evil')\n";
    body += "    entry(z, 'deep/ok2.txt', b'ok')\n";
    python(dir, body, dir / "hostile.zip");
    fs::create_directories(dir.path() / "outside");

    const Extraction result = extract(dir / "hostile.zip", destination);
    EXPECT_TRUE(result.extracted);
    std::vector<std::string> expected;
    for (const std::string& name : unsafe)
        expected.push_back("Skipped unsafe entry: " + name);
    // Matched one for one and in archive order, so each rejected name must be reported exactly
    // once.
    EXPECT_THAT(result.messages, ElementsAreArray(expected));
    // Listing the whole temporary folder, not just the destination, catches writes at every level
    // the parent steps could reach.
    EXPECT_THAT(tree(dir.path()),
        ElementsAre("a/", "a/b/", "a/b/out/", "a/b/out/deep/", "a/b/out/deep/ok2.txt", "a/b/out/ok1.txt",
            "hostile.zip", "make_zip.py", "outside/"));
}

TEST(ZipArchiveRead, LinksNeverCarryAWriteOutOfTheFolder)
{
    test::TempDir dir;
    const std::string outside = dir / "outside";
    dir.write("outside/victim.txt", "untouched");

    // A link stored in the archive comes out as a plain file holding its target, so a
    // later entry written "through" it has no folder to go to.
    python(dir, R"PY(
with zipfile.ZipFile(out, 'w') as z:
    symlink(z, 'link', sys.argv[1].rsplit('/', 1)[0] + '/outside')
    entry(z, 'link/evil.txt', b'evil')
    symlink(z, 'victim', sys.argv[1].rsplit('/', 1)[0] + '/outside/victim.txt')
    entry(z, 'after.txt', b'ok')
)PY", dir / "links.zip");
    // The tree shows that link/evil.txt was written nowhere, because link came out as a plain
    // file.
    Extraction result = extract(dir / "links.zip", dir / "stored");
    EXPECT_TRUE(result.extracted);
    EXPECT_THAT(tree(dir / "stored"), ElementsAre("after.txt", "link", "victim"));
    // Python builds the target from the folder of the archive path, which is dir, so the file must
    // hold exactly the outside path.
    EXPECT_EQ(contents(dir / "stored/link"), outside);

    // Links already in the destination (an earlier extraction that someone changed).
    const std::string destination = dir / "planted";
    // Plants a folder link to outside and a file link to the victim, both inside the destination
    // before extraction.
    fs::create_directories(destination);
    fs::create_directory_symlink(outside, fs::path(destination) / "dirlink");
    fs::create_symlink(dir / "outside/victim.txt", fs::path(destination) / "filelink");
    // Writing through the folder link with either separator, creating a folder through it, or
    // writing over the file link are all expected to be reported and skipped. after.txt must still
    // arrive.
    python(dir, R"PY(
with zipfile.ZipFile(out, 'w') as z:
    entry(z, 'dirlink/evil.txt', b'evil')
    entry(z, 'dirlink\\sub\\evil.txt', b'evil')
    entry(z, 'dirlink/made/', b'')
    entry(z, 'filelink', b'evil')
    entry(z, 'after.txt', b'ok')
)PY", dir / "through.zip");
    result = extract(dir / "through.zip", destination);
    EXPECT_TRUE(result.extracted);
    EXPECT_THAT(result.messages,
        ElementsAre("Skipped unsafe entry: dirlink/evil.txt", "Skipped unsafe entry: dirlink\\sub\\evil.txt",
            "Skipped unsafe entry: dirlink/made/", "Skipped unsafe entry: filelink"));
    // Nothing new appears in outside and the victim keeps its text, so no write passed through
    // either link.
    EXPECT_THAT(tree(outside), ElementsAre("victim.txt"));
    EXPECT_EQ(contents(dir / "outside/victim.txt"), "untouched");
    EXPECT_EQ(contents(fs::path(destination) / "after.txt"), "ok");
}

TEST(ZipArchiveRead, FailedEntriesAreNotWrittenAndKeepTheFileTheyWouldReplace)
{
    struct Case {
        const char* name;
        const char* entry;
        std::string python;
        std::string message;
    };
    // Each case writes one bad entry followed by after.txt. The bomb needs no patch, since its ten
    // million zero bytes alone are expected to pass the 1000-fold limit the message names. The
    // expected message text is compared exactly.
    const Case cases[] = {
        {"deflate bomb: 10 MB of zeros", "bomb.bin",
            "    entry(z, 'bomb.bin', bytes(10 * 1000 * 1000))\n", "Entry expands more than 1000 times: bomb.bin"},
        {"wrong CRC in both headers", "crc.bin",
            "    entry(z, 'crc.bin', b'checked ' * 1000)\n", "CRC mismatch in crc.bin"},
        {"more data than the declared size", "big.bin",
            "    entry(z, 'big.bin', b'0123456789' * 1000)\n", "CRC mismatch in big.bin"},
        {"broken deflate stream", "broken.bin",
            "    entry(z, 'broken.bin', b'abc' * 1000)\n", "Failed to reading zip file"},
    };
    // Applied after zipfile has written the archive. big.bin claims 100 bytes but inflates to
    // 10,000, and that is expected to be reported as a CRC mismatch.
    const std::map<std::string, std::string> patches = {
        {"crc.bin", "patch('crc.bin', crc=0x12345678)\n"},
        {"big.bin", "patch('big.bin', size=100)\n"},
        // Block type 3 does not exist: inflate stops with a data error.
        {"broken.bin", "patch('broken.bin', first_data_byte=0xff)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        // after.txt follows the bad entry, so every case also shows that extraction carries on
        // past a failed entry.
        std::string body = "with zipfile.ZipFile(out, 'w') as z:\n" + c.python + "    entry(z, 'after.txt', b'ok')\n";
        // bomb.bin has no entry here and is left unpatched.
        if (const auto patch = patches.find(c.entry); patch != patches.end())
            body += patch->second;
        python(dir, body, dir / "bad.zip");
        // A file of the same name is planted first, so the case can show that a failed entry
        // leaves the earlier file as it was.
        dir.write(std::string("out/") + c.entry, "old");

        const Extraction result = extract(dir / "bad.zip", dir / "out");
        EXPECT_TRUE(result.opened);
        // Failures of single entries still count as a successful extraction and show up only as
        // messages.
        EXPECT_TRUE(result.extracted);
        EXPECT_THAT(result.messages, ElementsAre(c.message));
        EXPECT_THAT(tree(dir / "out"), ElementsAre("after.txt", c.entry));
        EXPECT_EQ(contents(dir.path() / "out" / c.entry), "old");
        EXPECT_EQ(contents(dir / "out/after.txt"), "ok");
    }
}

TEST(ZipArchiveRead, ArchivesThatCannotBeRead)
{
    test::TempDir dir;
    python(dir, R"PY(
with zipfile.ZipFile(out, 'w') as z:
    entry(z, 'first.txt', b'first ' * 100)
    entry(z, 'second.txt', b'second')
)PY", dir / "good.zip");
    const std::string good = contents(dir / "good.zip");
    // A zip archive keeps its central directory at the end, so cutting the file in half removes it
    // and opening is expected to fail.
    dir.write("truncated.zip", good.substr(0, good.size() / 2));
    dir.write("text.zip", "this is not an archive\n");
    dir.write("empty.zip", "");
    // The copy keeps a valid central directory, but second.txt's local header gets a wrong
    // signature, so the archive opens and then fails partway through.
    fs::copy_file(dir / "good.zip", dir / "badlocal.zip");
    python(dir, "patch('second.txt', local_signature=b'XXXX')\n", dir / "badlocal.zip");

    struct Case {
        const char* name;
        bool opens;
        std::vector<std::string> written;
        std::vector<std::string> messages;
    };
    // A failed open is expected to report "Failed", and the later attempt to extract reports
    // "Error occurs". The broken local header reports only the latter, after first.txt has been
    // written.
    const Case cases[] = {
        {"missing.zip", false, {}, {"Failed", "Error occurs"}},
        {"truncated.zip", false, {}, {"Failed", "Error occurs"}},
        {"text.zip", false, {}, {"Failed", "Error occurs"}},
        {"empty.zip", false, {}, {"Failed", "Error occurs"}},
        // Stops at the entry it cannot open, keeping what came before.
        {"badlocal.zip", true, {"first.txt"}, {"Error occurs"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string destination = dir / (std::string("out-") + c.name);
        const Extraction result = extract(dir / c.name, destination);
        EXPECT_EQ(result.opened, c.opens);
        // Extraction is expected to fail in every case, including the archive that opens.
        EXPECT_FALSE(result.extracted);
        EXPECT_EQ(result.messages, c.messages);
        EXPECT_EQ(tree(destination), c.written);
    }
}

TEST(ZipArchiveRead, OverwritingAsksTheDelegateOnlyWithoutTheOverwriteFlag)
{
    // None sets no delegate, Silent sets one that implements neither operation, Gone sets one
    // whose only owner goes away right after setDelegate, and Answers sets recorder.
    enum class Delegate { None, Silent, Gone, Answers };
    struct Case {
        const char* name;
        bool overWrite;
        Delegate delegate;
        std::optional<bool> answer;
        bool replaced;
        bool asked;
    };
    // Only dir/old.txt exists beforehand, so at most one question is asked, and fresh.txt must
    // arrive whatever the answer. An answer of nullopt is expected to replace the file, the same
    // as having no delegate.
    const Case cases[] = {
        {"flag set: never asks", true, Delegate::Answers, false, true, false},
        {"no delegate: replaces", false, Delegate::None, std::nullopt, true, false},
        {"delegate without the operation: replaces", false, Delegate::Silent, std::nullopt, true, false},
        {"delegate that is gone: replaces", false, Delegate::Gone, false, true, false},
        {"delegate says no", false, Delegate::Answers, false, false, true},
        {"delegate says yes", false, Delegate::Answers, true, true, true},
        {"delegate has no opinion", false, Delegate::Answers, std::nullopt, true, true},
    };
    test::TempDir dir;
    python(dir, R"PY(
with zipfile.ZipFile(out, 'w') as z:
    entry(z, 'dir/old.txt', b'new')
    entry(z, 'fresh.txt', b'new')
)PY", dir / "update.zip");

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh output folder, because each one starts from the old content.
        test::TempDir out;
        out.write("dir/old.txt", "old");
        const auto recorder = std::make_shared<RecordingDelegate>();
        recorder->answer = c.answer;
        const auto silent = std::make_shared<SilentDelegate>();
        ZipArchive zip;
        if (c.delegate == Delegate::Answers)
            zip.setDelegate(recorder);
        if (c.delegate == Delegate::Silent)
            zip.setDelegate(silent);
        // gone is released when this block ends, so the archive has no live delegate by the time
        // extraction starts. The file is still expected to be replaced, and recorder is never
        // asked.
        if (c.delegate == Delegate::Gone) {
            auto gone = std::make_shared<RecordingDelegate>();
            gone->answer = c.answer;
            zip.setDelegate(gone);
        }

        ASSERT_TRUE(zip.UnzipOpenFile(dir / "update.zip"));
        EXPECT_TRUE(zip.UnzipFileTo(out.path().string(), c.overWrite));
        EXPECT_EQ(contents(out / "dir/old.txt"), c.replaced ? "new" : "old");
        EXPECT_EQ(contents(out / "fresh.txt"), "new");
        // The question names the existing file by its full path inside the destination.
        if (c.asked)
            EXPECT_THAT(recorder->asked, ElementsAre(out / "dir/old.txt"));
        else
            EXPECT_THAT(recorder->asked, IsEmpty());
    }
}

TEST(ZipArchiveWrite, ZipfileReadsWhatWasWritten)
{
    test::TempDir dir;
    const std::string text = dir.write("src/project.xml", test::mapXml("<storeid>5</storeid>"));
    const std::string tile = dir.write("src/tile.png", randomBytes(100000, 3));

    {
        ZipArchive zip;
        ASSERT_TRUE(zip.CreateZipFile2(dir / "made.zip"));
        EXPECT_TRUE(zip.addFileToZip(text, "project.xml"));
        EXPECT_TRUE(zip.addFileToZip(tile, "tiles/1/0_0.png"));
        // After the first close no archive is open, so a second close and a late add are both
        // expected to fail.
        EXPECT_TRUE(zip.CloseZipFile2());
        EXPECT_FALSE(zip.CloseZipFile2());
        EXPECT_FALSE(zip.addFileToZip(text, "late.xml"));
    }
    {
        // Left open: the destructor finishes the archive.
        ZipArchive zip;
        ASSERT_TRUE(zip.CreateZipFile2(dir / "unclosed.zip"));
        EXPECT_TRUE(zip.addFileToZip(text, "project.xml"));
    }

    // testzip checks every CRC. The names must appear in the order they were added. Each entry
    // must be deflated and match its source. Its timestamp must be within an hour of the local
    // clock, because zipfile gives it no time zone.
    const std::string check = R"PY(
import datetime, sys, zipfile
archive, src, names = sys.argv[1], sys.argv[2], sys.argv[3].split(',')
with zipfile.ZipFile(archive) as z:
    assert z.testzip() is None
    assert [i.filename for i in z.infolist()] == names, z.namelist()
    for info, source in zip(z.infolist(), ['project.xml', 'tile.png']):
        assert info.compress_type == zipfile.ZIP_DEFLATED
        assert z.read(info) == open(src + '/' + source, 'rb').read()
        made = datetime.datetime(*info.date_time)
        assert abs((datetime.datetime.now() - made).total_seconds()) < 3600, made
)PY";
    const std::string script = dir.write("check.py", check);
    // unclosed.zip must hold its single entry, written out when the destructor finished the
    // archive.
    for (const auto& [archive, names] : {std::pair {"made.zip", "project.xml,tiles/1/0_0.png"},
             std::pair {"unclosed.zip", "project.xml"}}) {
        SCOPED_TRACE(archive);
        // The expected names are joined by commas here and split again by the script.
        const std::string command = "python3 '" + script + "' '" + (dir / archive) + "' '" + (dir / "src") + "' '"
            + names + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
}

TEST(ZipArchiveWrite, RefusesWhatItCannotWrite)
{
    test::TempDir dir;
    const std::string file = dir.write("file.txt", "x");
    ZipArchive zip;
    // With no archive open, adding and closing fail. Creating an archive inside a folder that does
    // not exist fails too, yet the object can still create one afterwards.
    EXPECT_FALSE(zip.addFileToZip(file, "file.txt")) << "no archive open";
    EXPECT_FALSE(zip.CloseZipFile2()) << "no archive open";
    EXPECT_FALSE(zip.CreateZipFile2(dir / "missing/folder/a.zip"));

    ASSERT_TRUE(zip.CreateZipFile2(dir / "a.zip"));
    // A missing source and a folder source are refused without ending the archive. The next add
    // and the close still succeed, and extraction finds only file.txt.
    EXPECT_FALSE(zip.addFileToZip(dir / "missing.txt", "missing.txt"));
    EXPECT_FALSE(zip.addFileToZip(dir.path().string(), "folder"));
    EXPECT_TRUE(zip.addFileToZip(file, "file.txt"));
    EXPECT_TRUE(zip.CloseZipFile2());

    // The same object then reads back the archive it wrote.
    ASSERT_TRUE(zip.UnzipOpenFile(dir / "a.zip"));
    EXPECT_TRUE(zip.UnzipFileTo(dir / "back", true));
    EXPECT_THAT(tree(dir / "back"), ElementsAre("file.txt"));
}

} // namespace
} // namespace plexa
