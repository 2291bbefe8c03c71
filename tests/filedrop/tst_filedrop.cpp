// SPDX-License-Identifier: GPL-3.0-or-later
// Files dropped on the player window: which drags are welcome, and a drop
// taken as a choice in the file-open dialog (the file list's folder and
// name, the dialog's file name). Real widgets, real files, the drag events
// as the toolkit delivers them.

#include "forms/core/TApplication.h"
#include "forms/desktop/FileDrop.h"
#include "player/Unit1.h"

#include <QDropEvent>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

class FileDropTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void welcome_data();
    void welcome();
    void dropTakenAsDialogChoice();
    void refusedDropChangesNothing();

private:
    QTemporaryDir dir_;
    QString file(const QString& name) const { return dir_.filePath(name); }
    // Sends a drag of these URIs to the player window; true when it is welcome.
    static bool offer(const QList<QUrl>& urls, QEvent::Type type);
};

void FileDropTest::initTestCase() {
    QVERIFY(dir_.isValid());
    for (const char* name : {"a.wav", "пісня 1.mp3"}) {
        QFile f(file(QString::fromUtf8(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QVERIFY(QDir(dir_.path()).mkdir("folder"));
    Application->CreateForm(Form1);
    Form1->Show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1->Widget()));
}

void FileDropTest::welcome_data() {
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::addColumn<QStringList>("files");
    const auto local = [this](const char* name) {
        return QUrl::fromLocalFile(file(QString::fromUtf8(name)));
    };
    const QString a = file("a.wav"), song = file("пісня 1.mp3");
    QTest::newRow("a file") << QList<QUrl>{local("a.wav")} << QStringList{a};
    QTest::newRow("a Cyrillic name with a space")
        << QList<QUrl>{local("пісня 1.mp3")} << QStringList{song};
    QTest::newRow("two files, in order")
        << QList<QUrl>{local("пісня 1.mp3"), local("a.wav")} << QStringList{song, a};
    QTest::newRow("a file, then a web address")
        << QList<QUrl>{local("a.wav"), QUrl("http://example.org/b.wav")} << QStringList{a};
    QTest::newRow("a folder") << QList<QUrl>{local("folder")} << QStringList{};
    QTest::newRow("a folder, then a file")
        << QList<QUrl>{local("folder"), local("a.wav")} << QStringList{};
    QTest::newRow("a missing file") << QList<QUrl>{local("missing.wav")} << QStringList{};
    QTest::newRow("a web address")
        << QList<QUrl>{QUrl("https://example.org/a.wav")} << QStringList{};
    QTest::newRow("nothing") << QList<QUrl>{} << QStringList{};
}

void FileDropTest::welcome() {
    QFETCH(QList<QUrl>, urls);
    QFETCH(QStringList, files);
    QMimeData data;
    data.setUrls(urls);
    QCOMPARE(FileDrop::Files(&data), files);
    QCOMPARE(offer(urls, QEvent::DragEnter), !files.isEmpty());
}

bool FileDropTest::offer(const QList<QUrl>& urls, QEvent::Type type) {
    QMimeData data;
    data.setUrls(urls);
    QWidget* window = Form1->Widget();
    const QPointF at(100, 10);
    if (type == QEvent::Drop) {
        QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(window, &drop);
        return drop.isAccepted() && drop.dropAction() == Qt::CopyAction;
    }
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction | Qt::MoveAction, &data, Qt::NoButton,
                          Qt::NoModifier);
    QApplication::sendEvent(window, &enter);
    return enter.isAccepted();
}

void FileDropTest::dropTakenAsDialogChoice() {
    const QString song = file("пісня 1.mp3");
    QVERIFY(offer({QUrl::fromLocalFile(song), QUrl::fromLocalFile(file("a.wav"))}, QEvent::Drop));
    // Taken once the drop is over, as a choice of the dialog: the first file.
    QTRY_COMPARE(Form1->FileListBox1->FileName(), song);
    QCOMPARE(Form1->OpenDialog1->FileName, song);
    QCOMPARE(Form1->OpenDialog1->Files, QStringList({song, file("a.wav")}));
    QTRY_COMPARE(Form1->Caption(), QString("Пісня: пісня 1.mp3"));
}

void FileDropTest::refusedDropChangesNothing() {
    const QString before = Form1->FileListBox1->FileName();
    QVERIFY(!offer({QUrl::fromLocalFile(file("folder"))}, QEvent::Drop));
    QVERIFY(!offer({QUrl("http://example.org/a.wav")}, QEvent::Drop));
    // What a drop sets off runs from the event loop.
    QCoreApplication::processEvents();
    QCOMPARE(Form1->FileListBox1->FileName(), before);
}

int main(int argc, char** argv) {
    TApplication app;
    app.Title = "Лунограй 2007";
    FileDropTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_filedrop.moc"
