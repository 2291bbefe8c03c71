// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A widget's look in a few fixed pictures (an animation's frames), kept in the
// X server once, so that showing the next one is a single copy request
// instead of a repaint through the toolkit's backing store (which waits for
// the server at every repaint of the same spot). Ten frames a second then
// cost the program almost nothing while it is idle.

#include <QImage>
#include <QWidget>
#include <vector>

class ScreenFrames {
public:
    ScreenFrames() = default;
    ~ScreenFrames();
    ScreenFrames(const ScreenFrames&) = delete;
    ScreenFrames& operator=(const ScreenFrames&) = delete;

    // Keeps these pictures, each the widget's whole look; drops the old ones.
    void Load(std::vector<QImage> looks);
    bool Loaded() const { return !looks_.empty(); }
    // Puts picture `index` on the screen over `widget` at once. False when it
    // cannot (another window system, the widget not fully in view, pictures of
    // another size); the caller then repaints the widget the ordinary way.
    bool Show(QWidget* widget, int index);

private:
    bool upload(QWidget* widget);
    void release();

    std::vector<QImage> looks_;
    std::vector<unsigned> pixmaps_; // server-side copies of looks_, once uploaded
    unsigned gc_ = 0;
    void* connection_ = nullptr;
    bool unusable_ = false;
};
