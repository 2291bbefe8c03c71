// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Damaged copies of the seeds, the same on every run: each mutant's random
// numbers come from a generator seeded with the seed's name and the
// mutant's number.

#include "Seeds.h"

#include <QStringList>
#include <vector>

namespace corpus {

struct Mutant {
    QString kind; // "cut", "flip", "field", ... (see mutationKinds)
    QByteArray bytes;
};

// Every kind of damage, in the order their shares are dealt.
QStringList mutationKinds();

// Mutant `index` of `seed`; `others` are the rest of the seeds, whose bytes
// may turn up under this seed's extension.
Mutant mutate(const Seed& seed, const std::vector<Seed>& others, int index);

// Writes `perSeed` mutants of every seed into dir/<seed>/NNN-<kind>.<ext>,
// and the seeds themselves as dir/<seed>/seed.<ext>; only the kinds listed
// in `kinds` when it is not empty. Returns the files written.
QStringList writeCorpus(const QString& dir, const std::vector<Seed>& seeds, int perSeed,
                        const QStringList& kinds = {});

} // namespace corpus
