// SPDX-License-Identifier: GPL-3.0-or-later
#include "Mutants.h"

#include "Structure.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

namespace corpus {

namespace {

// One kind of damage and its share; kindOf deals mutant numbers over these shares in table order.
struct Share {
    const char* kind;
    int weight; // out of 100
};

// How a seed's mutants divide among the kinds of damage.
const Share shares[] = {
    {"empty", 1},      {"magic", 2},  {"cut", 10},   {"cut-head", 7}, {"flip", 12},
    {"flip-head", 12}, {"burst", 10}, {"field", 17}, {"dup", 6},      {"drop", 6},
    {"swap", 6},       {"alien", 6},  {"noise", 5},
};

// Hashes the name's UTF-8 bytes, so the same seed name always gives the same generator seed.
quint32 nameHash(const QString& text) {
    quint32 hash = 2166136261u; // FNV-1a: the same on every run, unlike qHash
    for (char c : text.toUtf8()) {
        hash ^= static_cast<quint8>(c);
        hash *= 16777619u;
    }
    return hash;
}

// The weights add up to 100, so mutant numbers cycle through the kinds by slot rather than by
// chance. For example, index 25 gives slot 25, which passes empty (1), magic (2), cut (10) and
// cut-head (7) and lands in flip with 5 left. With 100 mutants per seed, each kind gets exactly
// its weight.
QString kindOf(int index) {
    int total = 0;
    for (const Share& share : shares)
        total += share.weight;
    int slot = index % total;
    for (const Share& share : shares) {
        if (slot < share.weight) return QString::fromLatin1(share.kind);
        slot -= share.weight;
    }
    return QString();
}

QByteArray randomBytes(QRandomGenerator& random, qsizetype size) {
    QByteArray bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random.bounded(256));
    return bytes;
}

// XORs one to four bytes below min(within, size) with a mask of 1 to 255, so each pick changes its
// byte. The same byte can be picked twice. An empty array is left as it is.
void flip(QByteArray& b, QRandomGenerator& random, qsizetype within) {
    const int count = 1 + random.bounded(4);
    for (int i = 0; i < count && !b.isEmpty(); ++i) {
        const qsizetype at = random.bounded(std::min(within, b.size()));
        b[at] = static_cast<char>(b[at] ^ (1 + random.bounded(255)));
    }
}

// All ones is masked to the field's width. For a two-byte field the extremes are 0, 1, 0xffff,
// 0x7fff and 0x8000.
void setField(QByteArray& b, const Field& field, QRandomGenerator& random) {
    // The extremes parsers trip over: nothing, one, all ones, the largest
    // and smallest signed values.
    const quint64 allOnes = field.width >= 8 ? ~quint64(0) : (quint64(1) << (8 * field.width)) - 1;
    const quint64 extremes[] = {0, 1, allOnes, allOnes >> 1, (allOnes >> 1) + 1};
    const quint64 value = extremes[random.bounded(5)];
    // Stops at the data's end, so a field that runs past a truncated file gets only the bytes that
    // exist. The shift puts the most significant byte first for big-endian fields.
    for (int i = 0; i < field.width && field.offset + i < b.size(); ++i) {
        const int shift = 8 * (field.bigEndian ? field.width - 1 - i : i);
        b[field.offset + i] = static_cast<char>((value >> shift) & 0xff);
    }
}

// Two chunks that share a parent, or none.
std::pair<const Chunk*, const Chunk*> siblings(const Structure& s, QRandomGenerator& random) {
    if (s.chunks.size() < 2) return {nullptr, nullptr};
    // Twenty random draws, not a search: siblings that do exist can still be missed, and the
    // caller then falls back.
    for (int attempt = 0; attempt < 20; ++attempt) {
        const Chunk& a = s.chunks[random.bounded(static_cast<int>(s.chunks.size()))];
        const Chunk& c = s.chunks[random.bounded(static_cast<int>(s.chunks.size()))];
        if (&a != &c && a.parent == c.parent && a.depth == c.depth)
            return a.offset < c.offset ? std::pair{&a, &c} : std::pair{&c, &a};
    }
    return {nullptr, nullptr};
}

// Kinds that return early build their result without the structure. The others edit b, a copy of
// good, whose offsets still match the chunk offsets until the one edit is made.
QByteArray damage(const QString& kind, const QByteArray& good, const std::vector<Seed>& others,
                  QRandomGenerator& random) {
    QByteArray b = good;
    const Structure s = describe(good);
    // The first 512 bytes, or the whole file if it is shorter.
    const qsizetype head = std::min<qsizetype>(512, b.size());
    if (kind == QLatin1String("empty")) return {};
    // Keeps 1 to 12 leading bytes, about enough for a format's magic number.
    if (kind == QLatin1String("magic")) return b.left(1 + random.bounded(12));
    // Keeps 0 to size-1 bytes, so the result is always shorter than the seed.
    if (kind == QLatin1String("cut")) return b.left(random.bounded(b.size()));
    if (kind == QLatin1String("cut-head")) return b.left(1 + random.bounded(head));
    if (kind == QLatin1String("flip")) {
        flip(b, random, b.size());
    } else if (kind == QLatin1String("flip-head")) {
        flip(b, random, head);
    } else if (kind == QLatin1String("burst")) {
        // Length is 16 to 1024 bytes, clamped to the file. `at` is chosen so the run fits: a
        // 300-byte file asking for 500 gets a 300-byte run at 0.
        const qsizetype length = std::min<qsizetype>(16 + random.bounded(1009), b.size());
        const qsizetype at = random.bounded(b.size() - length + 1);
        const int fill = random.bounded(3);
        const QByteArray run = fill == 0   ? randomBytes(random, length)
                               : fill == 1 ? QByteArray(length, '\0')
                                           : QByteArray(length, '\xff');
        // Replace with an equal-length run, so the size stays the same.
        b.replace(at, length, run);
    } else if (kind == QLatin1String("field") && !s.fields.empty()) {
        setField(b, s.fields[random.bounded(static_cast<int>(s.fields.size()))], random);
    } else if (kind == QLatin1String("dup") && !s.chunks.empty()) {
        const Chunk& c = s.chunks[random.bounded(static_cast<int>(s.chunks.size()))];
        // Inserts a second copy of the chunk right after it.
        b.insert(c.offset + c.size, good.mid(c.offset, c.size));
    } else if (kind == QLatin1String("drop") && !s.chunks.empty()) {
        const Chunk& c = s.chunks[random.bounded(static_cast<int>(s.chunks.size()))];
        b.remove(c.offset, c.size);
    } else if (kind == QLatin1String("swap")) {
        const auto [first, second] = siblings(s, random);
        // Nested or equal chunks (a stream of identical frames) give no swap.
        if (!first || first->offset + first->size > second->offset ||
            good.mid(first->offset, first->size) == good.mid(second->offset, second->size))
            return damage(QStringLiteral("flip-head"), good, others, random);
        // Prefix, then the second chunk, the gap between the two, the first chunk and the rest.
        // The overlap check above keeps the gap length at zero or more, so the size is unchanged.
        b = good.left(first->offset) + good.mid(second->offset, second->size) +
            good.mid(first->offset + first->size, second->offset - first->offset - first->size) +
            good.mid(first->offset, first->size) + good.mid(second->offset + second->size);
    } else if (kind == QLatin1String("alien") && !others.empty()) {
        // Aliens already have another extension. Half the time the whole foreign file is used,
        // otherwise its first 1 to size bytes.
        const QByteArray& other = others[random.bounded(static_cast<int>(others.size()))].bytes;
        return random.bounded(2) ? other : other.left(1 + random.bounded(other.size()));
    } else if (kind == QLatin1String("noise")) {
        // Between 1 byte and 64 KiB of random data.
        return randomBytes(random, 1 + random.bounded(64 * 1024));
    } else {
        // A file without the structure the kind needs: damage its head instead.
        flip(b, random, head);
    }
    return b;
}

} // namespace

// Same order as the shares table, so position matches the slots kindOf deals.
QStringList mutationKinds() {
    QStringList kinds;
    for (const Share& share : shares)
        kinds << QString::fromLatin1(share.kind);
    return kinds;
}

Mutant mutate(const Seed& seed, const std::vector<Seed>& others, int index) {
    // The index is multiplied in 32-bit unsigned arithmetic, which wraps, to spread consecutive
    // numbers before the XOR. Mutant i of a seed is therefore the same on every run.
    QRandomGenerator random(nameHash(seed.name) ^ (static_cast<quint32>(index) * 2654435761u));
    const QString kind = kindOf(index);
    // Only seeds with another extension count as aliens. This excludes the seed itself and
    // same-format seeds such as the two that share "mp3".
    std::vector<Seed> aliens;
    for (const Seed& other : others)
        if (other.extension != seed.extension) aliens.push_back(other);
    return {kind, damage(kind, seed.bytes, aliens, random)};
}

QStringList writeCorpus(const QString& dir, const std::vector<Seed>& seeds, int perSeed,
                        const QStringList& kinds) {
    QStringList written;
    // A path is listed only if the file opened and every byte was written. Otherwise it is warned
    // about and left out.
    auto write = [&written](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size())
            written << path;
        else
            qWarning("corpus: cannot write %s", qPrintable(path));
    };
    for (const Seed& seed : seeds) {
        const QString folder = QDir(dir).filePath(seed.name);
        // The result is not checked; a folder that cannot be made shows up as write warnings.
        QDir().mkpath(folder);
        if (kinds.isEmpty()) write(folder + QStringLiteral("/seed.") + seed.extension, seed.bytes);
        for (int i = 0; i < perSeed; ++i) {
            // Filters on kindOf before mutate, so a filtered run skips unwanted kinds without
            // generating them. It writes the same bytes at the same numbers as a full run would.
            if (!kinds.isEmpty() && !kinds.contains(kindOf(i))) continue;
            const Mutant mutant = mutate(seed, seeds, i);
            // Index padded to three digits: index 7, kind flip, extension mp3 gives 007-flip.mp3.
            write(QStringLiteral("%1/%2-%3.%4")
                      .arg(folder)
                      .arg(i, 3, 10, QLatin1Char('0'))
                      .arg(mutant.kind, seed.extension),
                  mutant.bytes);
        }
    }
    return written;
}

} // namespace corpus
