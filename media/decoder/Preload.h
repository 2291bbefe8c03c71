// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a decoder loads while it waits for its file, a step a call: the
// plugins most files need (and a first stream of the commonest kinds run
// through them), the MIDI synthesiser with its sound font, then
// the demuxers and decoders of the offered formats one at a time. False
// when all is done. The open then finds them in memory: loading takes long
// on a busy machine, and a click should not wait for it.
bool preloadNextPlugin();
