/*
 * Pins down how INI files are read and edited in the manner of the Windows profile functions.
 * Reading tests use one deliberately odd file; editing tests write a file, change it through
 * WritePrivateProfileString or CProfileFile and compare the whole result byte by byte, so damage
 * to an unrelated line shows up as well. Further tests make saving fail through permissions, a
 * full disk or a size limit and expect the old file to survive. Those run the save in a forked
 * child where needed, because dropped privileges, mounts and limits must not stay with the test
 * process.
 */
#include "os/ProfileFile.h"
#include "FileMode.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <functional>
#include <ostream>
#include <thread>

// GoogleTest finds PrintTo through the namespace of the printed type, so the overloads for Qt
// types have to stand in the global namespace and not in the unnamed one below.
void PrintTo(const QString& str, std::ostream* pOut)
{
    *pOut << '"' << str.toStdString() << '"';
}
void PrintTo(const QByteArray& bytes, std::ostream* pOut)
{
    *pOut << bytes.toHex(' ').toStdString();
}

using namespace os;
using namespace Qt::StringLiterals;

namespace
{

// What a Windows program's profile functions leave on disk: UTF-16LE with BOM.
QByteArray Utf16(const QString& strText)
{
    // The byte order mark, followed by each code unit with its low byte first: U+4E2D is stored as
    // 2D 4E, and 'A' as 41 00.
    QByteArray bytes("\xFF\xFE", 2);
    for (const QChar c : strText)
    {
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    return bytes;
}

// A file that cannot be opened gives the same empty result as an empty file, so the callers
// compare with content that is not empty.
QByteArray ReadAll(const QString& strPath)
{
    QFile file(strPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Truncating keeps an existing file's mode. A failed assertion marks the test as failed but
// returns only from this helper.
void WriteAll(const QString& strPath, const QByteArray& bytes)
{
    QFile file(strPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

void Chmod(const QString& strPath, mode_t nMode)
{
    ASSERT_EQ(::chmod(QFile::encodeName(strPath).constData(), nMode), 0);
}

// Runs body in a forked child and returns its exit status, -1 when it did not exit normally.
int RunInChild(const std::function<int()>& body)
{
    const pid_t pid = ::fork();
    // _exit skips destructors and exit handlers. A normal exit path in the child could run
    // clean-up that belongs to the parent, such as removing its temporary folder. Failed
    // expectations inside body are not recorded in the parent; only the exit status comes back.
    if (pid == 0)
        ::_exit(body());
    int nStatus = 0;
    EXPECT_EQ(::waitpid(pid, &nStatus, 0), pid);
    // An exit status has eight bits, so bodies return small numbers from 0 to 255; a child killed
    // by a signal gives -1, which no body can return.
    return WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
}

// Runs a check where permissions are enforced: as root, in a child process that has become
// "nobody" (root would pass every permission check). Returns the check's result.
bool RunUnprivileged(const std::function<bool()>& check)
{
    if (::geteuid() != 0)
        return check();
    const int nStatus = RunInChild(
        [&]
        {
            // The group goes first: once the user is no longer root, the process may not change
            // its group any more.
            if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                return 2;
            // True maps to exit status 0. A false check gives 1 and a failed switch of user gives
            // 2, so the two can be told apart below.
            return check() ? 0 : 1;
        });
    EXPECT_NE(nStatus, -1);
    EXPECT_NE(nStatus, 2) << "could not switch to the unprivileged user";
    return nStatus == 0;
}

class ProfileDir : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    // Only builds the path; nothing is created.
    QString Path(const QString& strName) const { return m_dir.filePath(strName); }

    QTemporaryDir m_dir;
};

// A Reg.ini-like file as a Windows program leaves it, with the oddities the profile functions
// must read the Windows way.
const char16_t* const kWindowsFile = u"Orphan=before any section\r\n"
                                     u"; comment=not a key\r\n"
                                     u"[UPDATE]\r\n"
                                     u"  LastChkUpdate =  2013-05-07  \r\n"
                                     u"AUTO=true\r\n"
                                     u"auto=second\r\n"
                                     u"Quoted=\"  padded  \"\r\n"
                                     u"Single='x'\r\n"
                                     u"Mixed=\"x'\r\n"
                                     u"Lone=\"\r\n"
                                     u"Inner=a \"b\" c\r\n"
                                     u"Empty=\r\n"
                                     u"NoEquals line\r\n"
                                     u"Inline=value ; not a comment\r\n"
                                     u"Eq=a=b\r\n"
                                     u"\t[ Web ]  text after the bracket\r\n"
                                     u"OEMID=020\r\n"
                                     u";Commented=1\r\n"
                                     u"[update]\r\n"
                                     u"AUTO=from the duplicate section\r\n"
                                     u"Later=only in the duplicate section\r\n"
                                     u"[]\r\n"
                                     u"Nameless=yes\r\n"
                                     u"[Fotos \u00c4\u4e2d]\r\n"
                                     u"Wert=\u00fcber\r\n";

struct ReadCase
{
    const char* pszName;
    // UTF-16 like the file text, since some section names and values are not ASCII.
    const char16_t* pszSection;
    const char16_t* pszKey;
    const char16_t* pszDefault;
    const char16_t* pszExpected;
};

// Each row looks up one oddity of the file above. A line is split at its first '=' and both sides
// are trimmed, so "  LastChkUpdate =  2013-05-07  " gives the bare date. After that one matching
// pair of quotes is dropped, which is why the blanks inside "  padded  " survive. A default loses
// only trailing blanks: " monthly  " comes back as " monthly". The empty section name means the
// "[]" header, not the lines before the first header, so Orphan cannot be reached.
const ReadCase kReadCases[] = {
    {"ValueTrimmed", u"UPDATE", u"LastChkUpdate", u"", u"2013-05-07"},
    {"NamesIgnoreCase", u"update", u"lastchkupdate", u"", u"2013-05-07"},
    {"ArgumentsTrimmed", u" UPDATE ", u"\tAUTO ", u"", u"true"},
    {"FirstDuplicateKeyWins", u"UPDATE", u"auto", u"", u"true"},
    {"DoubleQuotesDropped", u"UPDATE", u"Quoted", u"", u"  padded  "},
    {"SingleQuotesDropped", u"UPDATE", u"Single", u"", u"x"},
    {"UnmatchedQuotesKept", u"UPDATE", u"Mixed", u"", u"\"x'"},
    {"LoneQuoteKept", u"UPDATE", u"Lone", u"", u"\""},
    {"InnerQuotesKept", u"UPDATE", u"Inner", u"", u"a \"b\" c"},
    {"EmptyValueIsNoDefault", u"UPDATE", u"Empty", u"dflt", u""},
    {"LineWithoutEqualsIgnored", u"UPDATE", u"NoEquals line", u"dflt", u"dflt"},
    {"SemicolonInValueKept", u"UPDATE", u"Inline", u"", u"value ; not a comment"},
    {"SplitAtFirstEquals", u"UPDATE", u"Eq", u"", u"a=b"},
    {"SectionNameTrimmed", u"web", u"OEMID", u"", u"020"},
    {"CommentIsNoKey", u"Web", u";Commented", u"dflt", u"dflt"},
    {"KeyBeforeAnySectionUnreachable", u"", u"Orphan", u"dflt", u"dflt"},
    {"EmptySectionName", u"", u"Nameless", u"", u"yes"},
    {"MissingSection", u"VER", u"Version", u"1.0.0.0", u"1.0.0.0"},
    {"MissingKeyDefaultLosesTrailingBlanks", u"UPDATE", u"FREQUENCY", u" monthly  ", u" monthly"},
    {"DuplicateSectionNeverRead", u"UPDATE", u"Later", u"dflt", u"dflt"},
    {"NonAsciiNamesIgnoreCase", u"fotos \u00e4\u4e2d", u"WERT", u"", u"\u00fcber"},
};

// One file serves the whole suite, which works because no test here changes it. The fixture is
// used by TEST_P and by TEST_F; a TEST_F test has no parameter and must not call GetParam.
class WindowsFileRead : public ::testing::TestWithParam<ReadCase>
{
protected:
    static void SetUpTestSuite()
    {
        s_pDir = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(s_pDir->isValid());
        WriteAll(File(), Utf16(QString::fromUtf16(kWindowsFile)));
    }
    // Removes the folder at the end of the suite instead of leaving it to the destruction of
    // static objects.
    static void TearDownTestSuite() { s_pDir.reset(); }
    // Valid only after s_pDir has been set, so SetUpTestSuite creates the folder before it asks
    // for the path.
    static QString File() { return s_pDir->filePath("Reg.ini"); }

    static std::unique_ptr<QTemporaryDir> s_pDir;
};
std::unique_ptr<QTemporaryDir> WindowsFileRead::s_pDir;

} // namespace

TEST_P(WindowsFileRead, ReadsAsWindowsDoes)
{
    const ReadCase& c = GetParam();
    EXPECT_EQ(GetPrivateProfileString(QString::fromUtf16(c.pszSection),
                                      QString::fromUtf16(c.pszKey),
                                      QString::fromUtf16(c.pszDefault), File()),
              QString::fromUtf16(c.pszExpected));
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowsFileRead, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.pszName); });

TEST_F(WindowsFileRead, ListsSectionsAndKeysOnce)
{
    // The second [update] is folded into the first, whose spelling is kept. "[ Web ]" is listed
    // without its blanks, and "[]" as an empty name.
    EXPECT_EQ(GetPrivateProfileSectionNames(File()),
              QStringList({"UPDATE", "Web", "", QString::fromUtf16(u"Fotos \u00c4\u4e2d")}));
    // The repeated "auto", the line without '=' and the comment are missing from the list, and so
    // is Later, which stands only in the duplicate section.
    EXPECT_EQ(GetPrivateProfileKeyNames("update", File()),
              QStringList({"LastChkUpdate", "AUTO", "Quoted", "Single", "Mixed", "Lone", "Inner",
                           "Empty", "Inline", "Eq"}));
    EXPECT_EQ(GetPrivateProfileKeyNames("WEB", File()), QStringList({"OEMID"}));
    EXPECT_TRUE(GetPrivateProfileKeyNames("VER", File()).isEmpty());
}

// Digits are read until the first character that does not fit, so "12abc" gives 12 and "0x10"
// stops at the x and gives 0. A sign must touch its digits, hence 0 for "- 5". Numbers beyond the
// range of int end at its nearest limit instead of wrapping around.
TEST(ProfileInt, ParsesLeadingSignedDigits)
{
    const CProfileFile profile = CProfileFile::FromBytes("[N]\n"
                                                         "Plain=12\n"
                                                         "Trailing=12abc\n"
                                                         "Negative=-7\n"
                                                         "Plus=+3\n"
                                                         "Padded=  42  \n"
                                                         "Quoted=\"9\"\n"
                                                         "Word=abc\n"
                                                         "Empty=\n"
                                                         "SpaceAfterSign=- 5\n"
                                                         "Hex=0x10\n"
                                                         "Huge=99999999999\n"
                                                         "HugeNegative=-99999999999\n");
    // The default of 5 appears only for the missing key. Word and Empty exist, so they give 0 even
    // though they hold no number.
    const std::pair<const char*, int> kCases[] = {
        {"Plain", 12},         {"Trailing", 12}, {"Negative", -7},  {"Plus", 3},
        {"Padded", 42},        {"Quoted", 9},    {"Word", 0},       {"Empty", 0},
        {"SpaceAfterSign", 0}, {"Hex", 0},       {"Huge", INT_MAX}, {"HugeNegative", INT_MIN},
        {"Missing", 5},
    };
    for (const auto& [pszKey, nExpected] : kCases)
        EXPECT_EQ(profile.GetInt("n", pszKey, 5), nExpected) << pszKey;
    EXPECT_EQ(profile.GetInt("Missing", "Plain", -1), -1);
}

TEST_F(ProfileDir, IntFromFile)
{
    WriteAll(Path("info.ini"), Utf16(u"[COLLECTION]\r\nCount=17 times\r\n"_s));
    EXPECT_EQ(GetPrivateProfileInt("collection", "count", 3, Path("info.ini")), 17);
    EXPECT_EQ(GetPrivateProfileInt("collection", "other", 3, Path("info.ini")), 3);
    // A file that does not exist reads like a file without the key.
    EXPECT_EQ(GetPrivateProfileInt("collection", "count", 3, Path("missing.ini")), 3);
}

namespace
{

// One edit applied to the layout file below; the whole file must equal the expected text.
struct EditCase
{
    // Also the name of the file the case works on.
    const char* pszName;
    // Gets the path of a fresh copy of the layout and returns whether the write reported success.
    std::function<bool(const QString&)> edit;
    const char16_t* pszExpected;
};

// The blank line and the comment after AUTO still belong to [UPDATE], [Empty] has no keys, OEMID
// occurs twice and the last line has no line ending. Each of these decides where at least one edit
// below must land.
const char16_t* const kLayout = u"; settings written by a Windows program\r\n"
                                u"[UPDATE]\r\n"
                                u"  LastChkUpdate =  2013-05-07  \r\n"
                                u"AUTO=true\r\n"
                                u"\r\n"
                                u"; frequency follows\r\n"
                                u"[Empty]\r\n"
                                u"[WEB]\r\n"
                                u"OEMID=020\r\n"
                                u"OEMID=030\r\n"
                                u"chn=PC";

// A null value deletes the key and a null key deletes the section, so null must stay distinct from
// an empty string, which is stored as an empty value. A changed line keeps its text up to the
// value but loses the blanks after it. A new key goes directly behind the last key, so FREQUENCY
// lands before the blank line and not after the comment. Deleting a section takes everything up to
// the next header, comments included. An unterminated last line gets its line ending before
// anything is added.
std::vector<EditCase> EditCases()
{
    return {
        {"SetKeepsLayoutOfLine",
         [](const QString& f)
         { return WritePrivateProfileString("update", "lastchkupdate", "2024-01-31", f); },
         u"; settings written by a Windows program\r\n[UPDATE]\r\n"
         u"  LastChkUpdate =  2024-01-31\r\nAUTO=true\r\n\r\n; frequency follows\r\n"
         u"[Empty]\r\n[WEB]\r\nOEMID=020\r\nOEMID=030\r\nchn=PC"},
        {"SetChangesFirstDuplicate",
         [](const QString& f) { return WritePrivateProfileString("WEB", "oemid", "099", f); },
         u"; settings written by a Windows program\r\n[UPDATE]\r\n"
         u"  LastChkUpdate =  2013-05-07  \r\nAUTO=true\r\n\r\n; frequency follows\r\n"
         u"[Empty]\r\n[WEB]\r\nOEMID=099\r\nOEMID=030\r\nchn=PC"},
        {"NewKeyAfterLastKeyOfSection",
         [](const QString& f)
         { return WritePrivateProfileString("UPDATE", "FREQUENCY", "monthly", f); },
         u"; settings written by a Windows program\r\n[UPDATE]\r\n"
         u"  LastChkUpdate =  2013-05-07  \r\nAUTO=true\r\nFREQUENCY=monthly\r\n\r\n"
         u"; frequency follows\r\n[Empty]\r\n[WEB]\r\nOEMID=020\r\nOEMID=030\r\nchn=PC"},
        {"NewKeyInSectionWithoutKeys",
         [](const QString& f) { return WritePrivateProfileString("EMPTY", "k", "v", f); },
         u"; settings written by a Windows program\r\n[UPDATE]\r\n"
         u"  LastChkUpdate =  2013-05-07  \r\nAUTO=true\r\n\r\n; frequency follows\r\n"
         u"[Empty]\r\nk=v\r\n[WEB]\r\nOEMID=020\r\nOEMID=030\r\nchn=PC"},
        {"NewKeyAfterUnterminatedLastLine",
         [](const QString& f) { return WritePrivateProfileString("WEB", "bu", "001", f); },
         u"; settings written by a Windows program\r\n[UPDATE]\r\n"
         u"  LastChkUpdate =  2013-05-07  \r\nAUTO=true\r\n\r\n; frequency follows\r\n"
         u"[Empty]\r\n[WEB]\r\nOEMID=020\r\nOEMID=030\r\nchn=PC\r\nbu=001\r\n"},
        {"NewSectionAtEnd",
         [](const QString& f) { return WritePrivateProfileString("VER", "Version", "1.0", f); },
         u"; settings written by a Windows program\r\n[UPDATE]\r\n"
         u"  LastChkUpdate =  2013-05-07  \r\nAUTO=true\r\n\r\n; frequency follows\r\n"
         u"[Empty]\r\n[WEB]\r\nOEMID=020\r\nOEMID=030\r\nchn=PC\r\n[VER]\r\nVersion=1.0\r\n"},
        {"DeleteKey",
         [](const QString& f) { return WritePrivateProfileString("UPDATE", "auto", nullptr, f); },
         u"; settings written by a Windows program\r\n[UPDATE]\r\n"
         u"  LastChkUpdate =  2013-05-07  \r\n\r\n; frequency follows\r\n"
         u"[Empty]\r\n[WEB]\r\nOEMID=020\r\nOEMID=030\r\nchn=PC"},
        {"DeleteFirstDuplicateKey",
         [](const QString& f) { return WritePrivateProfileString("WEB", "OEMID", nullptr, f); },
         u"; settings written by a Windows program\r\n[UPDATE]\r\n"
         u"  LastChkUpdate =  2013-05-07  \r\nAUTO=true\r\n\r\n; frequency follows\r\n"
         u"[Empty]\r\n[WEB]\r\nOEMID=030\r\nchn=PC"},
        {"DeleteSectionWithItsLines",
         [](const QString& f) { return WritePrivateProfileString("Update", nullptr, nullptr, f); },
         u"; settings written by a Windows program\r\n"
         u"[Empty]\r\n[WEB]\r\nOEMID=020\r\nOEMID=030\r\nchn=PC"},
        {"DeleteLastSection",
         [](const QString& f) { return WritePrivateProfileString("web", nullptr, nullptr, f); },
         u"; settings written by a Windows program\r\n[UPDATE]\r\n"
         u"  LastChkUpdate =  2013-05-07  \r\nAUTO=true\r\n\r\n; frequency follows\r\n"
         u"[Empty]\r\n"},
        {"DeleteMissingChangesNothing",
         [](const QString& f)
         {
             // Deleting what is not there counts as success for a key and for a section alike.
             return WritePrivateProfileString("UPDATE", "nope", nullptr, f) &&
                    WritePrivateProfileString("nope", nullptr, nullptr, f);
         },
         kLayout},
    };
}

} // namespace

TEST_F(ProfileDir, EditsChangeOnlyTheirLines)
{
    for (const EditCase& c : EditCases())
    {
        SCOPED_TRACE(c.pszName);
        // A separate file for each case keeps one edit from showing up in the next comparison.
        const QString strFile = Path(QString::fromLatin1(c.pszName) + ".ini");
        WriteAll(strFile, Utf16(QString::fromUtf16(kLayout)));
        EXPECT_TRUE(c.edit(strFile));
        EXPECT_EQ(ReadAll(strFile), Utf16(QString::fromUtf16(c.pszExpected)));
    }
}

// An edit affects one occurrence at a time. The first deletion leaves OEMID=030 as the first
// match. The second removes only the first [WEB], after which the lookup finds [web], whose chn
// was hidden until then.
TEST_F(ProfileDir, DeletingFirstDuplicateUncoversTheNext)
{
    const QString strFile = Path("dup.ini");
    WriteAll(strFile, Utf16(u"[WEB]\r\nOEMID=020\r\nOEMID=030\r\n[web]\r\nchn=PC\r\n"_s));
    ASSERT_TRUE(WritePrivateProfileString("WEB", "OEMID", nullptr, strFile));
    EXPECT_EQ(GetPrivateProfileString("WEB", "OEMID", "", strFile), "030");
    ASSERT_TRUE(WritePrivateProfileString("WEB", nullptr, nullptr, strFile));
    EXPECT_EQ(GetPrivateProfileString("WEB", "chn", "", strFile), "PC");
}

namespace
{

struct EncodingCase
{
    const char* pszName;
    // What Load must detect from the bytes alone.
    CProfileFile::Encoding nEncoding;
    const char* pszNewLine;
    // Turns the text, with its line endings already in place, into the bytes the file should hold.
    std::function<QByteArray(const QString&)> encode;
};

} // namespace

TEST_F(ProfileDir, KeepsEncodingAndLineEndings)
{
    const EncodingCase kCases[] = {
        {"Utf16CrLf", CProfileFile::Encoding::Utf16LE, "\r\n", Utf16},
        {"Utf16Lf", CProfileFile::Encoding::Utf16LE, "\n", Utf16},
        {"Utf8BomCrLf", CProfileFile::Encoding::Utf8Bom, "\r\n",
         [](const QString& s) { return "\xEF\xBB\xBF" + s.toUtf8(); }},
        {"Utf8Lf", CProfileFile::Encoding::Utf8, "\n", [](const QString& s) { return s.toUtf8(); }},
        {"Utf8CrLf", CProfileFile::Encoding::Utf8, "\r\n",
         [](const QString& s) { return s.toUtf8(); }},
        // Windows ANSI text: not valid UTF-8, its bytes must survive an edit untouched.
        {"Latin1CrLf", CProfileFile::Encoding::Local8Bit, "\r\n",
         [](const QString& s) { return s.toLatin1(); }},
    };
    // In Latin-1 the accented letter is the single byte E9, followed here by a blank, a letter or
    // a line end. None of these can continue a UTF-8 sequence, so the text cannot pass as UTF-8.
    const QString strBefore = u"; caf\u00e9 r\u00e9sum\u00e9\n[S]\nName=Andr\u00e9\nB=old\n"_s;
    const QString strAfter =
        u"; caf\u00e9 r\u00e9sum\u00e9\n[S]\nName=Andr\u00e9\nB=new\nC=added\n[T]\nD=1\n"_s;
    for (const EncodingCase& c : kCases)
    {
        SCOPED_TRACE(c.pszName);
        const QString strNl = QString::fromLatin1(c.pszNewLine);
        const QString strFile = Path(QString::fromLatin1(c.pszName) + ".ini");
        // Works on a copy, because replace changes the string it is called on and the next case
        // needs the plain "\n" again.
        WriteAll(strFile, c.encode(QString(strBefore).replace("\n", strNl)));

        CProfileFile profile;
        ASSERT_TRUE(profile.Load(strFile));
        EXPECT_EQ(profile.GetEncoding(), c.nEncoding);
        EXPECT_EQ(profile.GetString("s", "b", ""), "old");
        // For the local 8-bit file the decoded name is left unchecked; the byte comparison at the
        // end still covers that line.
        if (c.nEncoding != CProfileFile::Encoding::Local8Bit)
        {
            EXPECT_EQ(profile.GetString("S", "Name", ""), u"Andr\u00e9"_s);
        }

        // One replaced value, one added key and one added section. Each call loads and saves the
        // file anew, so the encoding and the line ending must be recognised again every time and
        // also be used for the new lines.
        ASSERT_TRUE(WritePrivateProfileString("S", "B", "new", strFile));
        ASSERT_TRUE(WritePrivateProfileString("S", "C", "added", strFile));
        ASSERT_TRUE(WritePrivateProfileString("T", "D", "1", strFile));
        EXPECT_EQ(ReadAll(strFile), c.encode(QString(strAfter).replace("\n", strNl)));
    }
}

TEST_F(ProfileDir, CreatesUtf16WithBomAndCrLf)
{
    const QString strFile = Path("Reg.ini");
    // The file does not exist yet, so this first call also decides its encoding and line ending.
    // The empty value is stored as "LastChkUpdate=" and does not delete the key.
    ASSERT_TRUE(WritePrivateProfileString("UPDATE", "LastChkUpdate", "", strFile));
    ASSERT_TRUE(WritePrivateProfileString("UPDATE", "AUTO", "true", strFile));
    ASSERT_TRUE(WritePrivateProfileString("UPDATE", "FREQUENCY", "monthly", strFile));
    ASSERT_TRUE(WritePrivateProfileString("COLLECTION", "StartTime", u"\u00e9t\u00e9"_s, strFile));
    EXPECT_EQ(ReadAll(strFile),
              Utf16(u"[UPDATE]\r\nLastChkUpdate=\r\nAUTO=true\r\nFREQUENCY=monthly\r\n"
                    u"[COLLECTION]\r\nStartTime=\u00e9t\u00e9\r\n"_s));
    // A key with an empty value is present, so the default is not used.
    EXPECT_EQ(GetPrivateProfileString("UPDATE", "LastChkUpdate", "dflt", strFile), "");

    // An empty file, as the folder code creates it with its own permissions, counts as new.
    const QString strEmpty = Path("info.ini");
    WriteAll(strEmpty, {});
    Chmod(strEmpty, 0600);
    ASSERT_TRUE(WritePrivateProfileString("COLLECTION", "SendTime", "", strEmpty));
    // With no bytes to detect an encoding from, the file gets the same UTF-16 and CRLF as a new
    // one, but it keeps its mode of 0600.
    EXPECT_EQ(ReadAll(strEmpty), Utf16(u"[COLLECTION]\r\nSendTime=\r\n"_s));
    EXPECT_EQ(ModeOf(strEmpty), 0600u);
}

TEST_F(ProfileDir, KeepsPermissionBits)
{
    const QString strFile = Path("config.ini");
    WriteAll(strFile, Utf16(u"[VER]\r\nVersion=1.0.0.0\r\n"_s));
    // Two modes that the usual umask of 022 would not produce for a new file, so a save that
    // replaces the file without carrying its mode over would fail here.
    for (const mode_t nMode : {mode_t(0640), mode_t(0604)})
    {
        Chmod(strFile, nMode);
        ASSERT_TRUE(WritePrivateProfileString("VER", "Version", "1.0.0.1", strFile));
        EXPECT_EQ(ModeOf(strFile), nMode);
    }
    EXPECT_EQ(GetPrivateProfileString("VER", "Version", "", strFile), "1.0.0.1");
}

// Covers writes that cannot even start. Besides the return value, each case checks that the old
// bytes are unchanged and that nothing else is left in the folder.
TEST_F(ProfileDir, FailedWritesLeaveTheFileAlone)
{
    const QByteArray original = Utf16(u"[UPDATE]\r\nAUTO=true\r\n"_s);
    // Permission checks run in a child that may be unprivileged: it must reach the folders.
    Chmod(m_dir.path(), 0755);

    EXPECT_FALSE(WritePrivateProfileString("UPDATE", "AUTO", "false", Path("missing/Reg.ini")));
    // The missing folder is not created on the way.
    EXPECT_FALSE(QDir(Path("missing")).exists());
    WriteAll(Path("plainfile"), "x");
    // The parent of the target is a plain file, so no path below it can exist.
    EXPECT_FALSE(WritePrivateProfileString("UPDATE", "AUTO", "false", Path("plainfile/Reg.ini")));

    struct Case
    {
        const char* pszName;
        // Set after the file has been written, because a 0555 folder would not let an ordinary
        // user create it.
        mode_t nFolderMode;
        mode_t nFileMode;
    };
    // Replacing a file by renaming another over it needs write permission on the folder only. In
    // the second case that would succeed in a 0777 folder, so the refusal has to come from the
    // mode of the file itself.
    const Case kCases[] = {
        {"ReadOnlyFolder", 0555, 0666},
        {"ReadOnlyFile", 0777, 0444},
        {"UnreadableFile", 0777, 0222}, // replacing it would lose what could not be read
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.pszName);
        const QString strFolder = Path(c.pszName);
        const QString strFile = strFolder + "/Reg.ini";
        ASSERT_TRUE(QDir().mkdir(strFolder));
        WriteAll(strFile, original);
        Chmod(strFile, c.nFileMode);
        Chmod(strFolder, c.nFolderMode);
        // Setting a value, deleting a key and deleting the section must all be refused. The first
        // one that succeeds makes the check false.
        EXPECT_TRUE(RunUnprivileged(
            [&]
            {
                return !WritePrivateProfileString("UPDATE", "AUTO", "false", strFile) &&
                       !WritePrivateProfileString("UPDATE", "AUTO", nullptr, strFile) &&
                       !WritePrivateProfileString("UPDATE", nullptr, nullptr, strFile);
            }));
        // Opens the folder and the file again, so that this process can read them and the
        // temporary folder can be removed, even when it does not run as root.
        Chmod(strFolder, 0755);
        Chmod(strFile, 0644);
        EXPECT_EQ(ReadAll(strFile), original);
        // The Hidden filter also shows names that begin with a dot, so a leftover temporary file
        // cannot escape the check.
        EXPECT_EQ(QDir(strFolder).entryList(QDir::Files | QDir::Hidden), QStringList{"Reg.ini"});
    }
}

namespace
{

// How a child process that saves into a folder where writing stops part way ends.
enum SaveOutcome
{
    // These values travel as the child's exit status and so have to stay small and not negative.
    kSaveRefused = 0, // false, the old file intact, no temporary file left
    kSaveReportedSuccess,
    kOldFileChanged,
    kTemporaryFileLeft,
    // This value and the next also come from the set-up functions, which shows that no save was
    // tried. They must differ from kReady, which shares the value 0 with kSaveRefused; the child
    // ends early only on a result other than kReady.
    kSetUpFailed,
    kCannotMount,
};
// What a fault's set-up returns when the folder is ready; anything else ends the child.
constexpr int kReady = 0;

// A full file system: a small tmpfs in a mount namespace of the child's own, so that it goes
// away with the child, filled up after the old file was written.
int FillUpTmpfs(const QString& strFolder, const QByteArray& original)
{
    // A new mount namespace starts as a copy whose mounts may still be shared with the old one.
    // Making them all private first keeps the tmpfs from appearing outside the child. These calls
    // need privileges, so a failure is reported separately and leads to a skipped test.
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("lumarch-full", QFile::encodeName(strFolder).constData(), "tmpfs", 0,
                "size=64k,mode=0755") != 0)
        return kCannotMount;
    // Has to follow the mount, which hides what the folder held before, and come before the
    // filler, which leaves no room.
    WriteAll(strFolder + "/Reg.ini", original);
    const int nFd = ::open(QFile::encodeName(strFolder + "/filler").constData(),
                           O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (nFd < 0)
        return kSetUpFailed;
    // The 64k limit equals 16 blocks of this size, and the old file has already used some of that
    // space.
    const QByteArray block(4096, 'x');
    while (::write(nFd, block.constData(), block.size()) > 0)
        ;
    // Saved at once, because close may overwrite errno. Only ENOSPC proves that the file system is
    // really full; any other reason for the loop to end counts as a failed set-up.
    const int nError = errno;
    ::close(nFd);
    return nError == ENOSPC ? kReady : kSetUpFailed;
}

// A file size limit below the new file's size: writes beyond it fail with EFBIG.
int LimitFileSize(const QString& strFolder, const QByteArray& original)
{
    WriteAll(strFolder + "/Reg.ini", original);
    // The old file has 21 characters, so 2 + 42 = 44 bytes with its mark, and the limit becomes
    // 52. With 200 characters in place of "true" the new file would need 44 - 8 + 400 = 436 bytes.
    const rlim_t nLimit = original.size() + 8;
    const struct rlimit limit = {nLimit, nLimit};
    // By default SIGXFSZ ends the process at the first write beyond the limit. Ignoring it turns
    // this into an ordinary write error that the save can report. The limit stays in force until
    // the child ends.
    if (::signal(SIGXFSZ, SIG_IGN) == SIG_ERR || ::setrlimit(RLIMIT_FSIZE, &limit) != 0)
        return kSetUpFailed;
    return kReady;
}

struct SaveFault
{
    const char* pszName;
    // Runs in the child, before the first save.
    int (*setUp)(const QString& strFolder, const QByteArray& original);
    // In the order of QDir::Name, which the check relies on: the capital R sorts before the small
    // f.
    const char* pszFiles; // what the folder holds afterwards, separated by ','
};

const SaveFault kSaveFaults[] = {
    {"FullDisk", FillUpTmpfs, "Reg.ini,filler"},
    {"FileSizeLimit", LimitFileSize, "Reg.ini"},
};

// Without this overload GoogleTest would print the raw bytes of the struct, which are only
// pointers, as the parameter.
void PrintTo(const SaveFault& fault, std::ostream* pOut)
{
    *pOut << fault.pszName;
}

class SaveFaultTest : public ::testing::TestWithParam<SaveFault>
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QTemporaryDir m_dir;
};

} // namespace

TEST_P(SaveFaultTest, SaveThatCannotWriteKeepsTheOldFile)
{
    const SaveFault& fault = GetParam();
    const QByteArray original = Utf16(u"[UPDATE]\r\nAUTO=true\r\n"_s);
    // A folder of its own below the temporary one, so that the tmpfs can be mounted over it
    // without hiding the rest.
    const QString strFolder = m_dir.filePath("data");
    ASSERT_TRUE(QDir().mkdir(strFolder));
    // The checks run in the child: only it sees the tmpfs.
    const int nOutcome = RunInChild(
        [&]() -> int
        {
            // A set-up that did not finish ends the child with its own code, so it is not mistaken
            // for a refused save.
            if (const int nSetUp = fault.setUp(strFolder, original); nSetUp != kReady)
                return nSetUp;
            const QString strFile = strFolder + "/Reg.ini";
            // A small file stays in QSaveFile's buffer until commit; a large one is written
            // at once.
            for (const qsizetype nValue : {200, 100000})
            {
                // Both sizes must fail: 436 bytes for the first and 44 - 8 + 200000 = 200036 for
                // the second. The second pass starts from the same old file only because the first
                // was refused and changed nothing.
                if (WritePrivateProfileString("UPDATE", "AUTO", QString(nValue, u'v'), strFile))
                    return kSaveReportedSuccess;
                if (ReadAll(strFile) != original)
                    return kOldFileChanged;
                // The filler of the full disk is part of the expected list, so any other extra
                // name is a leftover of the save.
                if (QDir(strFolder).entryList(QDir::Files | QDir::Hidden, QDir::Name) !=
                    QString::fromLatin1(fault.pszFiles).split(u','))
                    return kTemporaryFileLeft;
            }
            return kSaveRefused;
        });
    // A machine that does not permit the mount says nothing about saving, so the case is skipped
    // there and not failed.
    if (nOutcome == kCannotMount)
        GTEST_SKIP() << "cannot mount a tmpfs here";
    EXPECT_EQ(nOutcome, kSaveRefused) << "see SaveOutcome";
}

INSTANTIATE_TEST_SUITE_P(Faults, SaveFaultTest, ::testing::ValuesIn(kSaveFaults),
                         [](const auto& info) { return std::string(info.param.pszName); });

TEST(ProfileEdit, RefusesTextThatWouldBreakTheFile)
{
    const QByteArray original = Utf16(u"[S]\r\nK=v\r\n"_s);
    // Each text would be read back as something else. The first value would add a section [X] with
    // a key of its own, "A=B" would come back as key A with the value "B=v", the key "[X]" would
    // start a section, ";K" would be a comment, and "S]X" would end at its bracket.
    const std::tuple<const char*, QString, QString, QString> kCases[] = {
        {"LineBreakInValue", "S", "K", "a\r\n[X]\r\nk=injected"},
        {"LfInValue", "S", "K", "a\nb"},
        {"NulInValue", "S", "K", QString("a") + QChar(u'\0') + "b"},
        {"LineBreakInKey", "S", "K\nX", "v"},
        {"EqualsInKey", "S", "A=B", "v"},
        {"KeyLooksLikeSection", "S", "[X]", "v"},
        {"KeyLooksLikeComment", "S", ";K", "v"},
        {"BracketInSection", "S]X", "K", "v"},
        {"LineBreakInSection", "S\r\n", "K", "v"},
    };
    for (const auto& [pszName, strSection, strKey, strValue] : kCases)
    {
        SCOPED_TRACE(pszName);
        CProfileFile profile = CProfileFile::FromBytes(original);
        // The refusal comes from SetString itself, before any line is changed, so the bytes
        // afterwards equal the original.
        EXPECT_FALSE(profile.SetString(strSection, strKey, strValue));
        EXPECT_EQ(profile.ToBytes(), original);
    }
}

TEST(ProfileEdit, UntouchedLinesKeepBytesThatDoNotDecode)
{
    // Half of a surrogate pair. It is no valid character, so a conversion through another encoding
    // would replace it.
    const QString strLoneSurrogate(QChar(char16_t(0xD800)));
    // Bytes that cannot be decoded must come out as they went in, even while other lines change.
    // An odd last byte in UTF-16 is only half a code unit. It stays at the very end, behind the
    // added section, because new text placed after it would be shifted by one byte and become
    // unreadable.
    const std::tuple<const char*, QByteArray, QByteArray> kCases[] = {
        {"Utf8BomInvalidSequences",
         "\xEF\xBB\xBF; caf\xE9 \xC3\r\n[S]\r\nName=Andr\xE9\r\nB=old\r\nC=\xFF\xFE\r\n",
         "\xEF\xBB\xBF; caf\xE9 \xC3\r\n[S]\r\nName=Andr\xE9\r\nB=new\r\nC=\xFF\xFE\r\n"
         "[T]\r\nD=1\r\n"},
        {"Utf16OddTrailingByte", Utf16(u"[S]\r\nB=old\r\n"_s) + 'x',
         Utf16(u"[S]\r\nB=new\r\n[T]\r\nD=1\r\n"_s) + 'x'},
        {"Utf16OddByteAfterUnterminatedLine", Utf16(u"; c\r\n[S]\r\nB=old"_s) + '\0',
         Utf16(u"; c\r\n[S]\r\nB=new\r\n[T]\r\nD=1\r\n"_s) + '\0'},
        {"Utf16LoneSurrogate", Utf16(u"; "_s + strLoneSurrogate + u"\r\n[S]\r\nB=old\r\n"_s),
         Utf16(u"; "_s + strLoneSurrogate + u"\r\n[S]\r\nB=new\r\n[T]\r\nD=1\r\n"_s)},
    };
    for (const auto& [pszName, before, after] : kCases)
    {
        SCOPED_TRACE(pszName);
        CProfileFile profile = CProfileFile::FromBytes(before);
        ASSERT_TRUE(profile.SetString("S", "B", "new"));
        // Adding the section also completes an unterminated last line: "B=new" gets its CRLF
        // before "[T]" follows.
        ASSERT_TRUE(profile.SetString("T", "D", "1"));
        EXPECT_EQ(profile.ToBytes(), after);
    }
}

TEST(ProfileNames, ManyNamesListedOnceInFileOrder)
{
    // Every tenth name repeats the one ten before it in other case; so do the umlauts.
    constexpr int kNames = 20000;
    QString strSections;
    QString strKeys = u"[Keys]\n"_s;
    QStringList sections;
    QStringList keys;
    for (int i = 0; i < kNames; ++i)
    {
        // For i = 19 the name is that of number 10 with the case of every letter swapped, so it
        // must not be listed again. Of the 20000 names 18000 remain.
        const bool bRepeat = i % 10 == 9;
        const QString strName =
            bRepeat ? QString(u"\u00e4RGER%1"_s).arg(i - 9) : QString(u"\u00c4rger%1"_s).arg(i);
        strSections += u'[' + strName + u"]\nk=v\n"_s;
        strKeys += strName + u"=v\n"_s;
        if (!bRepeat)
        {
            sections.append(strName);
            keys.append(strName);
        }
    }
    // The [Keys] section is appended behind all the others in the file, so it comes last in the
    // list too.
    sections.append("Keys");
    const CProfileFile profile = CProfileFile::FromBytes((strSections + strKeys).toUtf8());
    EXPECT_EQ(profile.GetSectionNames(), sections);
    // The first spelling of each name is kept, in file order, although the section is asked for in
    // another case.
    EXPECT_EQ(profile.GetKeyNames("keys"), keys);
}

// A write loads the file, changes one key and saves the whole file. If two of these overlapped,
// the later save would drop the key the other had just added, so they have to take turns. The file
// does not exist at the start, which puts its creation into the race as well.
TEST_F(ProfileDir, ConcurrentWritersLoseNothing)
{
    const QString strFile = Path("Reg.ini");
    constexpr int kWrites = 20;
    auto writer = [&](const QString& strSection)
    {
        for (int i = 0; i < kWrites; ++i)
        {
            EXPECT_TRUE(WritePrivateProfileString(strSection, QString("K%1").arg(i),
                                                  QString::number(i), strFile));
            // The default of -1 is never written, since the values run from 0 to 19, so a lost key
            // cannot pass for a stored one.
            EXPECT_EQ(GetPrivateProfileInt(strSection, QString("K%1").arg(i), -1, strFile), i);
        }
    };
    std::thread first(writer, QString("A"));
    std::thread second(writer, QString("B"));
    // Both threads must have ended before the counts are taken, and they use variables of this
    // function by reference.
    first.join();
    second.join();
    for (const QString& strSection : {QString("A"), QString("B")})
        EXPECT_EQ(GetPrivateProfileKeyNames(strSection, strFile).size(), kWrites)
            << strSection.toStdString();
}
