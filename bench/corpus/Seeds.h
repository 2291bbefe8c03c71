// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The valid files the corpus grows from: one of every offered format, made by
// GStreamer's encoders where one exists, written byte by byte where none does
// (MPEG audio Layer I, by the media tests' fixtures; a plain RealAudio file; a
// two-track MIDI file).

#include <QByteArray>
#include <QString>
#include <vector>

namespace corpus {

struct Seed {
    QString name;      // names the seed in tables and file names: "mp3", "ra-v3", ...
    QString extension; // the extension its mutants carry
    QByteArray bytes;
};

// Makes every seed, each `ms` milliseconds long; empty (with a warning) when
// one could not be made.
std::vector<Seed> makeSeeds(int ms);

// A variable-rate MP3 behind an ID3v2 tag with a title and an artist.
QByteArray mp3WithTagFile(int ms);
// A RealAudio file of version 3 (RealAudio 1.0, 14.4 kbit/s speech codec)
// around codec frames made by GStreamer's encoder; empty when it failed.
QByteArray realAudioV3File(int ms);
// A format-1 MIDI file: a tempo track and a note track.
QByteArray midiTwoTrackFile(int ms);

} // namespace corpus
