// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/desktop/DisplaySystem.h"

#include "media/Mci.h"

#include <QGuiApplication>
#include <QWindow>
#include <unistd.h>
#include <xcb/xcb.h>

namespace DisplaySystem {

const char* ChosenPlatform() {
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) return nullptr;
    if (qEnvironmentVariableIsEmpty("DISPLAY")) return nullptr;
    // A DISPLAY left over from elsewhere must not keep the program from the
    // window system that does run: only an X server that answers is chosen.
    xcb_connection_t* probe = xcb_connect(nullptr, nullptr);
    const bool answers = xcb_connection_has_error(probe) == 0;
    xcb_disconnect(probe);
    return answers ? "xcb" : nullptr;
}

void TellMediaLayer(QWindow* taskbar) {
    MciPictureOwner owner;
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb")) {
        owner.system = hostproto::DisplaySystem::X11;
        owner.window = taskbar ? static_cast<std::uint32_t>(taskbar->winId()) : 0;
    } else if (platform.startsWith(QLatin1String("wayland"))) {
        owner.system = hostproto::DisplaySystem::Wayland;
    }
    owner.scale = taskbar ? taskbar->devicePixelRatio() : qApp->devicePixelRatio();
    owner.appId = QGuiApplication::desktopFileName().toStdString();
    owner.pid = getpid();
    mciSetPictureOwner(owner);
}

} // namespace DisplaySystem
