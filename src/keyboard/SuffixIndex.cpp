#include "keyboard/SuffixIndex.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace ks {

namespace {

// Stable counting sort of `order` by key[position], keys below keyCount.
std::vector<int> sortedByKey(const std::vector<int>& order, const std::vector<int>& key,
                             int keyCount) {
    std::vector<int> starts(keyCount + 1, 0);
    for (const int position : order) {
        ++starts[key[position] + 1];
    }
    for (int k = 0; k < keyCount; ++k) {
        starts[k + 1] += starts[k];
    }
    std::vector<int> sorted(order.size());
    for (const int position : order) {
        sorted[starts[key[position]]++] = position;
    }
    return sorted;
}

} // namespace

SuffixIndex::SuffixIndex(const std::vector<int>& tokens, int tokenCount) {
    sortSuffixes(tokens, tokenCount);
    findNeighbourPrefixes(tokens);
    buildRangeMinimum();
}

int SuffixIndex::commonPrefix(int rankA, int rankB) const {
    const auto [low, high] = std::minmax(rankA, rankB);
    // The minimum over ranks low + 1 .. high, from two overlapping blocks.
    const int level = std::bit_width(static_cast<unsigned>(high - low)) - 1;
    return std::min(minima_[level][low + 1], minima_[level][high - (1 << level) + 1]);
}

// Prefix doubling: suffixes sorted by their first `length` tokens, then by
// twice as many, until every suffix has a rank of its own. Ranks are kept
// dense, so the last suffix's rank tells when they are all distinct.
void SuffixIndex::sortSuffixes(const std::vector<int>& tokens, int tokenCount) {
    const int n = static_cast<int>(tokens.size());
    std::vector<int> positions(n);
    for (int i = 0; i < n; ++i) {
        positions[i] = i;
    }
    suffixes_ = sortedByKey(positions, tokens, tokenCount);
    rank_.assign(n, 0);
    for (int r = 1; r < n; ++r) {
        const bool same = tokens[suffixes_[r]] == tokens[suffixes_[r - 1]];
        rank_[suffixes_[r]] = rank_[suffixes_[r - 1]] + (same ? 0 : 1);
    }
    for (int length = 1; n > 0 && rank_[suffixes_[n - 1]] < n - 1; length *= 2) {
        doubleSortedLength(length);
    }
}

// From the order by the first `length` tokens to the order by 2 * length: the
// suffixes too short for a second half come first within their group.
void SuffixIndex::doubleSortedLength(int length) {
    const int n = static_cast<int>(suffixes_.size());
    std::vector<int> bySecondHalf;
    bySecondHalf.reserve(n);
    for (int i = n - length; i < n; ++i) {
        bySecondHalf.push_back(i);
    }
    for (const int position : suffixes_) {
        if (position >= length) {
            bySecondHalf.push_back(position - length);
        }
    }
    suffixes_ = sortedByKey(bySecondHalf, rank_, n);
    const auto key = [&](int position) {
        return std::pair(rank_[position], position + length < n ? rank_[position + length] : -1);
    };
    std::vector<int> next(n);
    next[suffixes_[0]] = 0;
    for (int r = 1; r < n; ++r) {
        next[suffixes_[r]] =
            next[suffixes_[r - 1]] + (key(suffixes_[r]) != key(suffixes_[r - 1]) ? 1 : 0);
    }
    rank_ = std::move(next);
}

// Shared prefix of each suffix with the one ranked just before it, in linear
// time: moving one position on shortens it by at most one.
void SuffixIndex::findNeighbourPrefixes(const std::vector<int>& tokens) {
    const int n = static_cast<int>(tokens.size());
    minima_.assign(1, std::vector<int>(n, 0));
    std::vector<int>& shared = minima_[0];
    int length = 0;
    for (int position = 0; position < n; ++position) {
        const int r = rank_[position];
        if (r == 0) {
            length = 0;
            continue;
        }
        const int before = suffixes_[r - 1];
        while (position + length < n && before + length < n &&
               tokens[position + length] == tokens[before + length]) {
            ++length;
        }
        shared[r] = length;
        length = std::max(length - 1, 0);
    }
}

void SuffixIndex::buildRangeMinimum() {
    const int n = static_cast<int>(rank_.size());
    for (int span = 2; span <= n; span *= 2) {
        const std::vector<int>& below = minima_.back();
        std::vector<int> level(n - span + 1);
        for (int r = 0; r + span <= n; ++r) {
            level[r] = std::min(below[r], below[r + span / 2]);
        }
        minima_.push_back(std::move(level));
    }
}

} // namespace ks
