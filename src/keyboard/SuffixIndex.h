#pragma once

#include <vector>

namespace ks {

// The suffixes of a token list in sorted order, with the length of the common
// prefix of any two of them answered in constant time. Tokens are small
// non-negative ids; their order only has to be a fixed one.
class SuffixIndex {
public:
    // Builds in O(n log n) time and memory for n tokens below tokenCount.
    SuffixIndex(const std::vector<int>& tokens, int tokenCount);

    // Place of the suffix starting at `position` in sorted order.
    int rank(int position) const { return rank_[position]; }

    // Number of leading tokens shared by the suffixes at two different ranks.
    int commonPrefix(int rankA, int rankB) const;

private:
    void sortSuffixes(const std::vector<int>& tokens, int tokenCount);
    void doubleSortedLength(int length);
    void findNeighbourPrefixes(const std::vector<int>& tokens);
    void buildRangeMinimum();

    std::vector<int> suffixes_; // positions in sorted order
    std::vector<int> rank_;     // inverse of suffixes_
    // minima_[j][r]: the least neighbour prefix among ranks r .. r + 2^j - 1,
    // where the neighbour prefix of rank r is shared with rank r - 1.
    std::vector<std::vector<int>> minima_;
};

} // namespace ks
