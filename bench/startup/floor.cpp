// SPDX-License-Identifier: GPL-3.0-or-later
// The floor for the start-up benchmark: the least a Qt 6 Widgets program does
// to show one yellow 232 x 50 window.

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    QPalette yellow = window.palette();
    yellow.setColor(QPalette::Window, Qt::yellow);
    window.setPalette(yellow);
    window.setWindowTitle(QStringLiteral("floor"));
    window.resize(232, 50);
    window.show();
    return app.exec();
}
