// SPDX-License-Identifier: GPL-3.0-or-later
// The file list's logic on real folders: the wildcard matcher, the I/O error
// texts, reading a folder, and applying a chosen path.

#include "forms/files/FileListModel.h"
#include "forms/files/FileNameBytes.h"
#include "forms/files/InOutError.h"
#include "forms/files/Wildcard.h"
#include "forms/files/WorkingFolder.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <fcntl.h>
#include <linux/capability.h>
#include <optional>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The mask the list starts with in applyFilePath. The wildcard rows show it matches only names
// made of anything, three dots, a space and that word in any case, so no file made in these
// folders matches it, and a list read with it stays empty.
const QString kStoredMask = QStringLiteral("*... Лунограй");

// Opening for writing creates an empty file, and the QFile closes it on return. A failed QVERIFY2
// here returns only from this helper: the failure is recorded, but the caller carries on.
void MakeFile(const QString& path) {
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
}

// mkpath also makes any missing parents, so "music/sub" makes "music" as well. It reports success
// when the folder already exists.
void MakeFolder(const QString& path) {
    QVERIFY2(QDir().mkpath(path), qPrintable(path));
}

// The list's items in their order, as the list gives them through Count and Item. Folders come
// back in brackets, e.g. "[sub]".
QStringList Entries(const FileListModel& list) {
    QStringList entries;
    for (int i = 0; i < list.Count(); ++i)
        entries << list.Item(i);
    return entries;
}

// The selected item's text, or an empty string when ItemIndex is negative, which is how the list
// marks no selection.
QString SelectedText(const FileListModel& list) {
    return list.ItemIndex() >= 0 ? list.Item(list.ItemIndex()) : QString();
}

// The error an action raises, as "ClassName: message", or empty.
template <typename Action> QString ErrorOf(Action&& action) {
    // Only errors derived from Exception are caught. Anything else leaves this helper and ends the
    // calling test function.
    try {
        action();
    } catch (const Exception& e) {
        // For example "EInOutError: File not found", the form the rows of applyFilePath_data
        // expect.
        return QString::fromLatin1(e.ClassName()) + QStringLiteral(": ") + e.Message();
    }
    return {};
}

// `relative` under `root`; an empty text is the root itself.
QString Under(const QString& root, const QString& relative) {
    // Under("/t", "music") is "/t/music". It builds both the paths handed to the list and the
    // folders the checks expect.
    return relative.isEmpty() ? root : root + u'/' + relative;
}

// Root passes every permission check; to meet a folder it may not enter, the
// test gives up the two capabilities behind that for a while.
class WithoutPermissionOverride {
public:
    // Reads this thread's capability sets into saved_. If that read fails, nothing is changed and
    // active_ stays false.
    WithoutPermissionOverride() {
        if (::syscall(SYS_capget, &header_, saved_) != 0) return;
        // Version 3 uses two data structures. Capabilities numbered below 32, as these two are,
        // sit in the first one.
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        // Only the effective set loses them. The permitted set keeps them, so the destructor may
        // raise them again.
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        // active_ is true only when the reduced set took effect, so the destructor restores only
        // what this object changed.
        active_ = ::syscall(SYS_capset, &header_, reduced) == 0;
    }
    ~WithoutPermissionOverride() {
        // Puts back the sets saved before the change.
        if (active_) ::syscall(SYS_capset, &header_, saved_);
    }

private:
    // Version 3 of the capability interface; pid 0 means the calling thread.
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
    bool active_ = false;
};

// A folder whose permissions are taken away for a while.
class LockedFolder {
public:
    // chmod works on the path's bytes, hence encodeName. Mode 0 takes every permission away, and
    // the result is not checked.
    explicit LockedFolder(const QString& path) : path_(QFile::encodeName(path)) {
        ::chmod(path_.constData(), 0);
    }
    // Sets the folder back to 0755 whatever its mode was, so the temporary folder around it can be
    // removed.
    ~LockedFolder() { ::chmod(path_.constData(), 0755); }
    // Whether this process can still enter it (it can as root).
    bool Enterable() const {
        // Probes by actually entering the folder. An O_PATH descriptor of the current folder lets
        // fchdir return there afterwards, so the working folder is unchanged when the probe
        // succeeds.
        const int here = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
        const bool entered = ::chdir(path_.constData()) == 0;
        if (entered) [[maybe_unused]]
            const int rc = ::fchdir(here);
        ::close(here);
        return entered;
    }

private:
    QByteArray path_;
};

// A name of 255 bytes, the longest a folder entry may have.
QString LongestName() {
    // Each 'я' is two bytes in UTF-8: 125 of them make 250 bytes, and "a.mp3" adds 5.
    // applyFilePath checks that the total is 255.
    return QString(125, QChar(u'я')) + QStringLiteral("a.mp3"); // 250 + 5 bytes
}

// Names with characters that mean something elsewhere, and the longest name.
QStringList NamesOfNote() {
    // Each name is made in "names/" and becomes an applyFilePath row that expects it to be picked
    // like any plain name.
    return {"#1.mp3",        "100%.mp3", "[live] 1.mp3", " space 2 .mp3",
            "Пісня № 1.mp3", "-v.mp3",   LongestName()};
}

} // namespace

// The cases for the file list's pieces. cleanup puts the working folder back after every test
// function, because reading a folder moves it.
class FileListTest : public QObject {
    Q_OBJECT

private slots:
    // Noted once, before any test has moved the working folder.
    void initTestCase() { startFolder_ = QDir::currentPath(); }
    // The list moves the process's working folder; each test starts from ours.
    void cleanup() { QVERIFY(QDir::setCurrent(startFolder_)); }

    void wildcard_data();
    void wildcard();
    void errnoCodes_data();
    void errnoCodes();
    void errorTexts_data();
    void errorTexts();
    void readFolder_data();
    void readFolder();
    void settingsBeforeFirstRead();
    void undecodableNames();
    void fileNameBytes_data();
    void fileNameBytes();
    void selectionAndLine();
    void applyFilePath_data();
    void applyFilePath();

private:
    QString startFolder_;
};

// The rows fix the matcher's rules. '*' takes any run of characters, even none. '?' takes exactly
// one character, and a surrogate pair counts as one. Letters compare after simple case folding.
// Brackets are plain characters. The whole name must match.
void FileListTest::wildcard_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("matches");

    QTest::newRow("star, any name") << "*"
                                    << "anything.mp3" << true;
    QTest::newRow("star, empty name") << "*"
                                      << "" << true;
    QTest::newRow("two stars, empty name") << "**"
                                           << "" << true;
    QTest::newRow("empty pattern, empty name") << ""
                                               << "" << true;
    QTest::newRow("empty pattern, a name") << ""
                                           << "a" << false;
    QTest::newRow("extension") << "*.mp3"
                               << "song.mp3" << true;
    QTest::newRow("extension, other case") << "*.mp3"
                                           << "Song.MP3" << true;
    QTest::newRow("upper-case pattern") << "*.MP3"
                                        << "song.mp3" << true;
    // The match is anchored at the end as well: a pattern ending in ".mp3" rejects a name with
    // ".bak" after it.
    QTest::newRow("extension not at the end") << "*.mp3"
                                              << "song.mp3.bak" << false;
    QTest::newRow("star-dot-star needs a dot") << "*.*"
                                               << "readme" << false;
    QTest::newRow("star-dot-star") << "*.*"
                                   << "a.b" << true;
    // The star may take nothing, so ".hidden" supplies the dot and the star's text alone.
    QTest::newRow("star-dot-star, hidden") << "*.*"
                                           << ".hidden" << true;
    QTest::newRow("question mark") << "a?c"
                                   << "abc" << true;
    QTest::newRow("question mark is one") << "a?c"
                                          << "ac" << false;
    QTest::newRow("trailing question mark") << "song.mp?"
                                            << "song.mp3" << true;
    QTest::newRow("trailing question mark, none left") << "song.mp?"
                                                       << "song.mp" << false;
    QTest::newRow("trailing question mark, two left") << "song.mp?"
                                                      << "song.mp34" << false;
    QTest::newRow("question mark, Cyrillic letter") << "?"
                                                    << "я" << true;
    QTest::newRow("question mark, surrogate pair") << "?.txt"
                                                   << "😀.txt" << true;
    // The emoji is one character made of two UTF-16 code units, so two '?' are one too many.
    QTest::newRow("two question marks, surrogate pair") << "??.txt"
                                                        << "😀.txt" << false;
    QTest::newRow("Cyrillic, other case") << "ПІСНЯ*"
                                          << "пісня № 1.mp3" << true;
    QTest::newRow("Ukrainian ghe") << "*ґ*"
                                   << "Ґанок" << true;
    // Final and ordinary small sigma both fold to the same letter as capital sigma.
    QTest::newRow("final sigma") << "ς"
                                 << "Σ" << true;
    // Folding maps one character to one, so 'ß' never stands for two letters.
    QTest::newRow("simple folding only") << "ß"
                                         << "SS" << false;
    QTest::newRow("brackets are no set") << "[ab].mp3"
                                         << "a.mp3" << false;
    QTest::newRow("brackets are literal") << "[ab].mp3"
                                          << "[AB].MP3" << true;
    QTest::newRow("closing bracket") << "*]"
                                     << "x]" << true;
    QTest::newRow("stars in order") << "a*b*c"
                                    << "aXbYc" << true;
    QTest::newRow("stars, last part missing") << "a*b*c"
                                              << "aXbY" << false;
    // The star must give back its match. If it first takes "x", the literal x finds nothing left;
    // taking nothing, or only the first "x", succeeds.
    QTest::newRow("star takes back") << "*x"
                                     << "xx" << true;
    // Seven stars over 2000 letters that hold no 'b': the answer must be false, and the row waits
    // for it, so the matcher's time on such names counts here.
    QTest::newRow("many stars, long name")
        << "*a*a*a*a*a*a*a*b" << QString(2000, QChar(u'a')) << false;
    QTest::newRow("stored mask, ordinary name") << kStoredMask << "Пісня.mp3" << false;
    QTest::newRow("stored mask, other case") << kStoredMask << "x... ЛУНОГРАЙ" << true;
}

void FileListTest::wildcard() {
    QFETCH(QString, pattern);
    QFETCH(QString, name);
    QFETCH(bool, matches);
    QCOMPARE(WildcardMatch(pattern, name), matches);
}

// errno values map onto the list's I/O error codes. Values with no code of their own keep their
// number, except EIO: on Linux it is 5, the code for access denied, so it is reported as 1000 +
// EIO.
void FileListTest::errnoCodes_data() {
    QTest::addColumn<int>("errnoValue");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");

    QTest::newRow("ENOENT") << ENOENT << 2 << "File not found";
    QTest::newRow("ENOTDIR") << ENOTDIR << 3 << "Invalid filename";
    QTest::newRow("ENAMETOOLONG") << ENAMETOOLONG << 3 << "Invalid filename";
    QTest::newRow("ELOOP") << ELOOP << 3 << "Invalid filename";
    QTest::newRow("EMFILE") << EMFILE << 4 << "Too many open files";
    QTest::newRow("ENFILE") << ENFILE << 4 << "Too many open files";
    QTest::newRow("EACCES") << EACCES << 5 << "File access denied";
    QTest::newRow("EPERM") << EPERM << 5 << "File access denied";
    QTest::newRow("ENOSPC") << ENOSPC << 101 << "Disk full";
    QTest::newRow("EXDEV, its own number") << EXDEV << EXDEV << QString("I/O error %1").arg(EXDEV);
    QTest::newRow("EIO, clear of code 5")
        << EIO << 1000 + EIO << QString("I/O error %1").arg(1000 + EIO);
}

void FileListTest::errnoCodes() {
    QFETCH(int, errnoValue);
    QFETCH(int, code);
    QFETCH(QString, text);
    // The error is built from the mapped code alone, so its text comes from the code, as
    // errorTexts shows.
    const EInOutError error(InOutErrorCode(errnoValue));
    QCOMPARE(error.ErrorCode(), code);
    QCOMPARE(error.Message(), text);
}

// Codes with a fixed text, and one without, which falls back to "I/O error" and the number.
void FileListTest::errorTexts_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("2") << 2 << "File not found";
    QTest::newRow("3") << 3 << "Invalid filename";
    QTest::newRow("4") << 4 << "Too many open files";
    QTest::newRow("5") << 5 << "File access denied";
    QTest::newRow("100") << 100 << "Read beyond end of file";
    QTest::newRow("101") << 101 << "Disk full";
    QTest::newRow("106") << 106 << "Invalid numeric input";
    QTest::newRow("other") << 32 << "I/O error 32";
}

void FileListTest::errorTexts() {
    QFETCH(int, code);
    QFETCH(QString, text);
    QCOMPARE(InOutErrorMessage(code), text);
}

// The folder holds files, a hidden file, two folders, a link to a folder and a link to nowhere.
// Folders and the link to a folder are shown in brackets; the dangling link is shown as a plain
// name.
void FileListTest::readFolder_data() {
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QStringList>("entries");

    // Sorted by folded text in code-point order; equal but for case, by code units.
    QTest::newRow("everything") << "*"
                                << QStringList{" spaced.wav", ".hidden",  "[.config]", "[link]",
                                               "[sub]",       "A.txt",    "a.TXT",     "b.txt",
                                               "dangling",    "song.wav", "x.mp3",     "Пісня.mp3",
                                               "Юра.wav",     "ґанок.mp3"};
    // The second pattern keeps its leading space, " *.wav", so it matches " spaced.wav" but not
    // "song.wav".
    QTest::newRow("space after semicolon stays")
        << "*.mp3; *.wav" << QStringList{" spaced.wav", "x.mp3", "Пісня.mp3", "ґанок.mp3"};
    QTest::newRow("two patterns") << "*.mp3;*.wav"
                                  << QStringList{" spaced.wav", "song.wav", "x.mp3",
                                                 "Пісня.mp3",   "Юра.wav",  "ґанок.mp3"};
    // "x.mp3" matches both patterns yet appears once.
    QTest::newRow("matched twice, listed once")
        << "*.MP3;x*" << QStringList{"x.mp3", "Пісня.mp3", "ґанок.mp3"};
    QTest::newRow("hidden names") << ".*" << QStringList{".hidden", "[.config]"};
    // Folders match by their own name, "sub", not by the bracketed text.
    QTest::newRow("folders match by name") << "s*" << QStringList{"[sub]", "song.wav"};
    // The pattern's brackets are plain characters, and no name here holds them.
    QTest::newRow("brackets are not part of the name") << "[sub]" << QStringList{};
    QTest::newRow("case of letters") << "a.txt" << QStringList{"A.txt", "a.TXT"};
    QTest::newRow("Cyrillic, other case") << "ПІСНЯ.*" << QStringList{"Пісня.mp3"};
    // An empty mask matches only an empty name, so the list is empty.
    QTest::newRow("empty mask") << "" << QStringList{};
    QTest::newRow("stored mask") << kStoredMask << QStringList{};
}

void FileListTest::readFolder() {
    QFETCH(QString, mask);
    QFETCH(QStringList, entries);

    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    // The temporary path may lead through a link. The checks compare against Folder() and the
    // working folder, which are expected in resolved form.
    const QString root = QDir(tmp.path()).canonicalPath();
    for (const char* name : {" spaced.wav", ".hidden", "A.txt", "a.TXT", "b.txt", "song.wav",
                             "x.mp3", "Пісня.mp3", "Юра.wav", "ґанок.mp3"})
        MakeFile(root + u'/' + QString::fromUtf8(name));
    MakeFolder(root + "/sub");
    MakeFolder(root + "/.config");
    QVERIFY(QFile::link(root + "/sub", root + "/link"));
    QVERIFY(QFile::link(root + "/nowhere", root + "/dangling"));

    FileListModel list;
    QString line;
    // line keeps the last text the list announced.
    connect(&list, &FileListModel::LineUpdate, this, [&](const QString& text) { line = text; });
    list.SetFolder(root);
    list.SetMask(mask);
    // After a read: nothing is selected, the line shows the mask, and the working folder has moved
    // to the list's folder.
    list.ReadFolder();

    QCOMPARE(Entries(list), entries);
    QCOMPARE(list.rowCount(), entries.size());
    QCOMPARE(list.ItemIndex(), -1);
    QCOMPARE(line, mask);
    QCOMPARE(list.Folder(), root);
    QCOMPARE(QDir::currentPath(), root);
}

// A mask set before any folder reads nothing, announces nothing and leaves the working folder
// alone. The first ReadFolder after SetFolder fills the list and announces the line once.
void FileListTest::settingsBeforeFirstRead() {
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    MakeFile(tmp.path() + "/a.mp3");
    FileListModel list;
    int lineUpdates = 0;
    connect(&list, &FileListModel::LineUpdate, this, [&] { ++lineUpdates; });
    list.SetMask("*");
    QCOMPARE(list.Count(), 0);
    QCOMPARE(lineUpdates, 0);
    QCOMPARE(QDir::currentPath(), startFolder_);

    list.SetFolder(tmp.path());
    list.ReadFolder();
    QCOMPARE(Entries(list), QStringList{"a.mp3"});
    QCOMPARE(lineUpdates, 1);
}

void FileListTest::undecodableNames() {
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QByteArray folder = QFile::encodeName(tmp.path());
    // A lone 0xFF byte, and a lead byte cut off at the end of the name. Both are made with open()
    // on raw bytes, so no text encoding stands in between.
    const QByteArrayList names{folder + "/bad\xff.mp3", folder + "/cut\xd0"};
    // QTemporaryDir cannot remove names it cannot decode.
    const auto removeNames = qScopeGuard([&] {
        for (const QByteArray& name : names)
            ::unlink(name.constData());
    });
    for (const QByteArray& name : names) {
        const int fd = ::open(name.constData(), O_CREAT | O_WRONLY, 0644);
        QVERIFY(fd >= 0);
        ::close(fd);
    }
    FileListModel list;
    list.SetFolder(tmp.path());
    list.SetMask("*");
    list.ReadFolder();
    // Shown with U+FFFD for the bytes that are not UTF-8, one per bad byte.
    QStringList shown;
    for (int row = 0; row < list.rowCount(); ++row)
        shown << list.index(row, 0).data().toString();
    // "bad" sorts before "cut", so the order is fixed.
    QCOMPARE(shown, (QStringList{u"bad\uFFFD.mp3"_qs, u"cut\uFFFD"_qs}));
    // The entries keep the bytes: each one's full path names its file.
    for (int i = 0; i < list.Count(); ++i) {
        // names lists the files in the list's order, so entry i is checked against names[i].
        QCOMPARE(EncodeFileName(JoinPath(list.Folder(), list.Item(i))), names[i]);
        QVERIFY(FileExists(JoinPath(list.Folder(), list.Item(i))));
    }

    // A chosen path with the bytes kept is applied like any other: one entry,
    // selected, the line showing it with U+FFFD, the path leading to the file.
    QString line;
    connect(&list, &FileListModel::LineUpdate, this, [&](const QString& text) { line = text; });
    list.SetMask("*.wav");
    // The mask "*.wav" matches neither name, so the single entry afterwards comes from the chosen
    // path, not from the mask.
    list.ApplyFilePath(DecodeFileName(names[0]));
    QCOMPARE(list.Count(), 1);
    QCOMPARE(list.ItemIndex(), 0);
    QCOMPARE(line, u"bad\uFFFD.mp3"_qs);
    QCOMPARE(EncodeFileName(list.SelectedPath()), names[0]);

    // The text with U+FFFD in place of the bytes names no file.
    list.SetMask("*");
    const QString error = ErrorOf([&] { list.ApplyFilePath(tmp.path() + u"/bad\uFFFD.mp3"_qs); });
    QCOMPARE(error, QString("EInOutError: File not found"));
    // The failed choice leaves the list as SetMask("*") last read it.
    QCOMPARE(list.Count(), 2);
}

// Names and their bytes: every byte string comes back from its text; valid
// UTF-8 decodes as usual; the shown text has U+FFFD for each stray byte.
void FileListTest::fileNameBytes_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("undecoded");
    QTest::newRow("ASCII") << QByteArray("song.mp3") << "song.mp3" << false;
    QTest::newRow("UTF-8 Cyrillic") << QByteArray("Пісня.mp3") << "Пісня.mp3" << false;
    QTest::newRow("outside the BMP")
        << QByteArray("\xF0\x90\x82\x80.mp3") << u"\U00010080.mp3"_qs << false;
    // Only bytes that form no valid UTF-8 sequence turn into U+FFFD. Bytes that do form one decode
    // as usual, and any stray byte makes undecoded true.
    QTest::newRow("CP1251 name") << QByteArray("\xCF\xB3\xF1\xED\xFF.mp3")
                                 << u"\u03F3\uFFFD\uFFFD\uFFFD.mp3"_qs << true;
    QTest::newRow("cut sequence at the end") << QByteArray("a\xD0") << u"a\uFFFD"_qs << true;
    // An overlong form is refused, as are encoded surrogates and values above U+10FFFF below: each
    // of their bytes shows as one U+FFFD.
    QTest::newRow("overlong slash") << QByteArray("\xC0\xAF") << u"\uFFFD\uFFFD"_qs << true;
    QTest::newRow("encoded surrogate")
        << QByteArray("\xED\xB3\xBF") << u"\uFFFD\uFFFD\uFFFD"_qs << true;
    QTest::newRow("above U+10FFFF")
        << QByteArray("\xF4\x90\x80\x80") << u"\uFFFD\uFFFD\uFFFD\uFFFD"_qs << true;
}

// Every row must round-trip: encoding the decoded text gives back the exact bytes, valid or not.
// DisplayFileName is only for showing.
void FileListTest::fileNameBytes() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    QFETCH(bool, undecoded);
    const QString text = DecodeFileName(bytes);
    QCOMPARE(EncodeFileName(text), bytes);
    QCOMPARE(DisplayFileName(text), shown);
    QCOMPARE(HasUndecodedBytes(text), undecoded);
}

void FileListTest::selectionAndLine() {
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString root = QDir(tmp.path()).canonicalPath();
    MakeFile(root + "/a.mp3");
    MakeFile(root + "/b.mp3");

    FileListModel list;
    QStringList lines;
    QList<int> selections;
    connect(&list, &FileListModel::LineUpdate, this, [&](const QString& t) { lines << t; });
    connect(&list, &FileListModel::ItemIndexChanged, this, [&](int i) { selections << i; });
    list.SetFolder(root);
    list.SetMask("*.mp3");
    list.ReadFolder();
    QCOMPARE(lines, QStringList{"*.mp3"});
    QCOMPARE(list.SelectedPath(), QString());

    // The user's selection: the line follows only with the line update.
    QVERIFY(list.SelectItem(1));
    QVERIFY(!list.SelectItem(1));
    QCOMPARE(selections, QList<int>{1});
    // The line and LastItemIndex follow a selection only when UpdateLine is called.
    QCOMPARE(list.LastItemIndex(), -1);
    QCOMPARE(lines.size(), 1);
    QCOMPARE(list.SelectedPath(), root + "/b.mp3");
    list.UpdateLine();
    QCOMPARE(list.LastItemIndex(), 1);
    QCOMPARE(lines.last(), QString("b.mp3"));

    // Selecting -1 clears the selection, and the next line update shows the mask again.
    QVERIFY(list.SelectItem(-1));
    list.UpdateLine();
    QCOMPARE(lines.last(), QString("*.mp3"));

    // Reading again drops the selection.
    list.SelectItem(0);
    // Reading again clears the selection and announces index -1.
    list.ReadFolder();
    QCOMPARE(list.ItemIndex(), -1);
    QCOMPARE(selections.last(), -1);

    // In the root folder no second "/" is put between folder and entry.
    list.SetFolder("/");
    // With a folder already set, SetMask reads it again. This expects a folder named "tmp" in the
    // file system's root.
    list.SetMask("tmp");
    QCOMPARE(Entries(list), QStringList{"[tmp]"});
    list.SelectItem(0);
    // The selected path joins the folder and the entry's text, brackets included.
    QCOMPARE(list.SelectedPath(), QString("/[tmp]"));
}

void FileListTest::applyFilePath_data() {
    QTest::addColumn<QStringList>("before"); // chosen first, each must succeed
    QTest::addColumn<QString>("path");       // under the tree's root; empty: no path
    QTest::addColumn<bool>("vanish");        // the file goes while the list looks for it
    QTest::addColumn<bool>("locked");        // "locked" cannot be entered
    QTest::addColumn<QString>("folder");     // expected, under the root
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("selected"); // the selected entry's text; empty: none
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("workingFolder"); // under the root
    QTest::addColumn<QString>("error");         // "{root}" stands for the root

    const QStringList none;
    const QStringList a{"music/a.mp3"};
    const auto row = [](const char* name) -> QTestData& { return QTest::newRow(name); };

    // clang-format off
    row("first pick") << none << "music/a.mp3" << false << false
        << "music" << "a.mp3" << QStringList{"a.mp3"} << "a.mp3" << "a.mp3" << "music" << "";
    row("same folder") << a << "music/b.mp3" << false << false
        << "music" << "b.mp3" << QStringList{"b.mp3"} << "b.mp3" << "b.mp3" << "music" << "";
    row("other folder") << a << "other/c.mp3" << false << false
        << "other" << "c.mp3" << QStringList{"c.mp3"} << "c.mp3" << "c.mp3" << "other" << "";
    // The ".." is resolved: the folder is "music", not "other/..".
    row("folder spelled with ..") << none << "other/../music/a.mp3" << false << false
        << "music" << "a.mp3" << QStringList{"a.mp3"} << "a.mp3" << "a.mp3" << "music" << "";
    // The file is found whatever the case. The entry, mask and line take the name as it is on
    // disk.
    row("same file, other case") << a << "music/A.MP3" << false << false
        << "music" << "a.mp3" << QStringList{"a.mp3"} << "a.mp3" << "a.mp3" << "music" << "";
    row("same file, folder in other case") << a << "MUSIC/a.mp3" << false << false
        << "music" << "a.mp3" << QStringList{"a.mp3"} << "a.mp3" << "a.mp3" << "music" << "";
    row("same Cyrillic file, other case") << QStringList{"names/Пісня № 1.mp3"}
        << "names/ПІСНЯ № 1.MP3" << false << false << "names" << "Пісня № 1.mp3"
        << QStringList{"Пісня № 1.mp3"} << "Пісня № 1.mp3" << "Пісня № 1.mp3" << "names" << "";
    // The earlier mask "Song.mp3" already matches "song.mp3" in any case, so it stays and lists
    // both files; the exact name is the one selected.
    row("two files differing in case") << QStringList{"case/Song.mp3"} << "case/song.mp3"
        << false << false << "case" << "Song.mp3" << QStringList{"Song.mp3", "song.mp3"}
        << "song.mp3" << "song.mp3" << "case" << "";
    // An empty path changes nothing and raises nothing.
    row("no path") << a << "" << false << false
        << "music" << "a.mp3" << QStringList{"a.mp3"} << "a.mp3" << "a.mp3" << "music" << "";
    row("typed missing name") << a << "music/missing.mp3" << false << false
        << "music" << "a.mp3" << QStringList{"a.mp3"} << "a.mp3" << "a.mp3" << "music"
        << "EInOutError: File not found";
    row("missing name in another folder") << a << "other/missing.mp3" << false << false
        << "music" << "a.mp3" << QStringList{"a.mp3"} << "a.mp3" << "a.mp3" << "music"
        << "EInOutError: File not found";
    row("missing folder") << a << "nowhere/a.mp3" << false << false
        << "music" << "a.mp3" << QStringList{"a.mp3"} << "a.mp3" << "a.mp3" << "music"
        << "EInOutError: File not found";
    // With no earlier pick, a failure leaves the start state: the root, the stored mask, no
    // entries.
    row("file in place of a folder") << none << "plainfile/a.mp3" << false << false
        << "" << kStoredMask << none << "" << kStoredMask << "" << "EInOutError: Invalid filename";
    row("folder that cannot be entered") << none << "locked/inside.mp3" << false << true
        << "" << kStoredMask << none << "" << kStoredMask << "" << "EInOutError: File access denied";
    row("name too long") << a << "music/" + QString(300, u'n') + ".mp3" << false << false
        << "music" << "a.mp3" << QStringList{"a.mp3"} << "a.mp3" << "a.mp3" << "music"
        << "EInOutError: Invalid filename";
    row("NUL character in the name") << a << QString("music/a.mp3") + QChar(0) + "x" << false
        << false << "music" << "a.mp3" << QStringList{"a.mp3"} << "a.mp3" << "a.mp3" << "music"
        << "EInOutError: Invalid filename";
    row("NUL character in the folder") << a << QString("music") + QChar(0) + "/a.mp3" << false
        << false << "music" << "a.mp3" << QStringList{"a.mp3"} << "a.mp3" << "a.mp3" << "music"
        << "EInOutError: Invalid filename";
    // The semicolon splits the mask into "x" and "y.mp3". Only y.mp3 matches, the file with the
    // semicolon is not listed, and nothing is selected.
    row("semicolon: two patterns") << none << "music/x;y.mp3" << false << false
        << "music" << "x;y.mp3" << QStringList{"y.mp3"} << "" << "x;y.mp3" << "music" << "";
    // A star in the path becomes the mask, with nothing selected. "x;y.mp3" is listed here because
    // "*.MP3" matches it as a whole name.
    row("star") << a << "music/*.MP3" << false << false << "music" << "*.MP3"
        << QStringList{"a.mp3", "b.mp3", "x;y.mp3", "y.mp3"} << "" << "*.MP3" << "music" << "";
    row("question mark") << none << "music/?.mp3" << false << false << "music" << "?.mp3"
        << QStringList{"a.mp3", "b.mp3", "y.mp3"} << "" << "?.mp3" << "music" << "";
    // A folder path moves the list there and keeps the mask it had.
    row("subfolder") << none << "music/sub" << false << false
        << "music/sub" << kStoredMask << none << "" << kStoredMask << "music/sub" << "";
    row("subfolder with a slash") << a << "music/sub/" << false << false
        << "music/sub" << "a.mp3" << none << "" << "a.mp3" << "music/sub" << "";
    // The file is deleted at the list's first line update during the choice. The error names the
    // full path, and the mask stays as it was.
    row("vanished, same folder") << a << "music/b.mp3" << true << false
        << "music" << "a.mp3" << QStringList{"a.mp3"} << "" << "a.mp3" << "music"
        << "EInvalidFileName: Invalid file name - {root}/music/b.mp3";
    row("vanished, other folder") << a << "other/c.mp3" << true << false
        << "other" << "a.mp3" << none << "" << "a.mp3" << "other"
        << "EInvalidFileName: Invalid file name - {root}/other/c.mp3";
    // clang-format on

    for (const QString& name : NamesOfNote())
        QTest::addRow("name %s", qPrintable(name.left(20)))
            << none << "names/" + name << false << false << "names" << name << QStringList{name}
            << name << name << "names"
            << "";
}

void FileListTest::applyFilePath() {
    QFETCH(QStringList, before);
    QFETCH(QString, path);
    QFETCH(bool, vanish);
    QFETCH(bool, locked);

    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString root = QDir(tmp.path()).canonicalPath();
    for (const char* folder : {"music/sub", "case", "names", "other", "locked"})
        MakeFolder(root + u'/' + QLatin1String(folder));
    for (const char* file :
         {"music/a.mp3", "music/b.mp3", "music/y.mp3", "music/x;y.mp3", "case/Song.mp3",
          "case/song.mp3", "other/c.mp3", "plainfile", "locked/inside.mp3"})
        MakeFile(root + u'/' + QLatin1String(file));
    for (const QString& name : NamesOfNote())
        MakeFile(root + "/names/" + name);
    // Guards the boundary case: the longest name really is 255 bytes in the file system's
    // encoding.
    QCOMPARE(QFile::encodeName(LongestName()).size(), 255);

    // The list starts in the root with the stored mask, as the player's does.
    QVERIFY(QDir::setCurrent(root));
    FileListModel list;
    QString line;
    connect(&list, &FileListModel::LineUpdate, this, [&](const QString& text) { line = text; });
    list.SetMask(kStoredMask);
    list.ReadFolder();
    for (const QString& earlier : before) {
        // Each earlier pick must succeed, or the row's starting state would differ.
        const QString error = ErrorOf([&] { list.ApplyFilePath(Under(root, earlier)); });
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    std::optional<LockedFolder> lockedFolder;
    std::optional<WithoutPermissionOverride> withoutOverride;
    if (locked) {
        lockedFolder.emplace(root + "/locked");
        // Capabilities are dropped only when the lock alone does not stop this process. If it can
        // still enter, the row cannot be met and is skipped.
        if (lockedFolder->Enterable()) withoutOverride.emplace();
        if (lockedFolder->Enterable()) QSKIP("this process enters every folder");
    }
    if (vanish) {
        const QString file = Under(root, path);
        // The handler holds its own connection through the shared pointer, so it removes the file
        // at the first line update only and then disconnects itself.
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = connect(&list, &FileListModel::LineUpdate, this, [file, connection] {
            QFile::remove(file);
            disconnect(*connection);
        });
    }

    const QString raised =
        ErrorOf([&] { list.ApplyFilePath(path.isEmpty() ? QString() : Under(root, path)); });
    // Capabilities come back as soon as the call under test returns, so nothing else runs without
    // them.
    withoutOverride.reset();

    QFETCH(QString, folder);
    QFETCH(QString, workingFolder);
    QFETCH(QString, selected);
    QFETCH(QString, error);
    QCOMPARE(raised, error.replace(QLatin1String("{root}"), root));
    QCOMPARE(list.Folder(), Under(root, folder));
    QTEST(list.Mask(), "mask");
    QTEST(Entries(list), "entries");
    QCOMPARE(SelectedText(list), selected);
    QCOMPARE(list.SelectedPath(),
             selected.isEmpty() ? QString() : Under(root, folder) + u'/' + selected);
    // After every choice, failed or not, the line reflects the current selection.
    QCOMPARE(list.LastItemIndex(), list.ItemIndex());
    QTEST(line, "line");
    QCOMPARE(QDir::currentPath(), Under(root, workingFolder));
}

// A QCoreApplication is enough: nothing here shows a widget.
QTEST_GUILESS_MAIN(FileListTest)
#include "tst_filelist.moc"
