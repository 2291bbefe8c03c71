// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/files/Wildcard.h"

#include "forms/files/CaseFold.h"

WildcardPattern::WildcardPattern(QStringView pattern) : folded_(Folded(pattern)) {
    // Only the single pattern "*" skips matching; one with no "*" or "?" is compared whole, so an
    // empty pattern matches only an empty name.
    if (folded_ == U"*")
        kind_ = Kind::AnyName;
    else if (folded_.find_first_of(U"*?") == std::u32string::npos)
        kind_ = Kind::Literal;
    else
        kind_ = Kind::General;
}

bool WildcardPattern::Matches(std::u32string_view name) const {
    if (kind_ == Kind::AnyName) return true;
    if (kind_ == Kind::Literal) return name == folded_;

    const std::u32string_view pattern = folded_;
    size_t p = 0, n = 0;
    size_t star = std::u32string_view::npos; // position of the last "*" seen
    size_t starName = 0;                     // where the run of that "*" ends for now
    while (n < name.size()) {
        // Names are folded to code points, so "?" takes a whole surrogate pair as one character.
        if (p < pattern.size() && (pattern[p] == U'?' || pattern[p] == name[n])) {
            ++p, ++n;
        } else if (p < pattern.size() && pattern[p] == U'*') {
            // The star first matches the empty run; starName is where its run ends so far.
            star = p++;
            starName = n;
        } else if (star != std::u32string_view::npos) {
            // Let the last "*" take one more character and retry after it.
            p = star + 1;
            // Example: "*b" against "aab": the star starts empty, "b" fails at "a", the star grows
            // to "a", then "aa", and "b" matches the last character.
            n = ++starName;
        } else {
            return false;
        }
    }
    // Trailing stars match the empty run, so "a*" matches "a".
    while (p < pattern.size() && pattern[p] == U'*')
        ++p;
    return p == pattern.size();
}

WildcardMask::WildcardMask(QStringView mask) {
    for (qsizetype start = 0;;) {
        const qsizetype end = mask.indexOf(u';', start);
        // An empty mask or ";;" yields empty patterns, which match only an empty name.
        patterns_.emplace_back(mask.mid(start, end < 0 ? -1 : end - start));
        if (end < 0) break;
        start = end + 1;
    }
}

bool WildcardMask::Matches(std::u32string_view foldedName) const {
    for (const WildcardPattern& pattern : patterns_)
        if (pattern.Matches(foldedName)) return true;
    return false;
}

bool ContainsWildcard(QStringView text) {
    return text.contains(u'*') || text.contains(u'?');
}

bool WildcardMatch(QStringView pattern, QStringView name) {
    // The pattern is folded and classified again on each call; WildcardMask builds its patterns
    // once.
    return WildcardPattern(pattern).Matches(Folded(name));
}
