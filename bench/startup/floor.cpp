// SPDX-License-Identifier: GPL-3.0-or-later
// The floors for the start-up benchmark: the least a Qt 6 Widgets program
// does to show one yellow 232 x 50 window; with the argument "text", the
// same window drawing two labels, one of them bold, in Cyrillic, since text
// is what any player window must draw.

#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <cstring>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    QPalette yellow = window.palette();
    yellow.setColor(QPalette::Window, Qt::yellow);
    window.setPalette(yellow);
    window.setWindowTitle(QStringLiteral("floor"));
    window.resize(232, 50);
    if (argc > 1 && std::strcmp(argv[1], "text") == 0) {
        auto* title = new QLabel(QStringLiteral("Лунограй 2007"), &window);
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        title->move(8, 4);
        (new QLabel(QStringLiteral("Всі файли які підтримуються"), &window))->move(8, 26);
    }
    window.show();
    return app.exec();
}
