// SPDX-License-Identifier: GPL-3.0-or-later
#include "disc/sector_ecc.h"

#include <string.h>

#include "disc/sector_ecc_wide.h"

namespace {

// The parity covers the sector from its header on; P's bytes follow the
// 24 rows, Q's follow P's.
enum { COVERED_FROM = 12, HEADER = 4, P_PARITY = 2076 - COVERED_FROM, Q_PARITY = 2248 - COVERED_FROM, COVERED = 2236 };

// Each parity pair (a, b) over bytes x_0 .. x_{n-1} has b + a = the sum S
// of the bytes and a * 3 = S plus 2^2 times H, H = the bytes' sum by
// Horner's rule, x_j times 2^(n-1-j). Horner's rule runs on sixteen pairs
// at once, a byte of a vector each (the compiler's vectors: SSE2 on x86,
// NEON on ARM, plain words elsewhere).
enum { P_PAIRS = 86, P_BYTES = 24, Q_PAIRS = 52, Q_BYTES = 43, LANES = 16 };

typedef uint8_t Lanes __attribute__((vector_size(LANES)));
typedef int8_t SignedLanes __attribute__((vector_size(LANES)));

constexpr uint8_t twice(unsigned x)
{
    return static_cast<uint8_t>(x & 0x80 ? (x << 1) ^ 0x11D : x << 1);
}

struct Field {
    uint8_t by3[256];    // the x with x * 3 = y
    uint8_t power[255];  // 2^k
    uint8_t log[256];    // the k with 2^k = y, for y > 0
    constexpr Field() : by3(), power(), log()
    {
        unsigned p = 1;
        for (int k = 0; k < 255; k++) {
            power[k] = static_cast<uint8_t>(p);
            log[p] = static_cast<uint8_t>(k);
            p = twice(p);
        }
        for (unsigned x = 0; x < 256; x++) {
            by3[x ^ twice(x)] = static_cast<uint8_t>(x);
        }
    }
};

constexpr Field FIELD;

const Field& field()
{
    return FIELD;
}

// Each byte of v times 2.
inline Lanes times2(Lanes v)
{
    const Lanes high = reinterpret_cast<Lanes>(reinterpret_cast<SignedLanes>(v) < 0);
    return (v + v) ^ (high & 0x1D);
}

inline Lanes load(const uint8_t* p)
{
    Lanes v;
    memcpy(&v, p, sizeof v);
    return v;
}

// The pairs of sixteen codewords from their Horner sums and byte sums:
// lane i's at a[i] and b[i].
void make_pairs(Lanes horner, Lanes sum, uint8_t* a, uint8_t* b)
{
    const Field& f = field();
    const Lanes three_a = times2(times2(horner)) ^ sum;
    for (int i = 0; i < LANES; i++) {
        a[i] = f.by3[three_a[i]];
        b[i] = static_cast<uint8_t>(sum[i] ^ a[i]);
    }
}

// P pair m: column m of 24 rows of 86 bytes; sixteen columns are sixteen
// neighbouring bytes of each row, and the six vectors of a row go side by
// side, each its own chain of steps. The last vector reaches ten bytes
// past the columns, still inside the region, and its extra lanes are
// dropped.
void p_parity(const uint8_t* region, uint8_t* parity)
{
    enum { VECTORS = (P_PAIRS + LANES - 1) / LANES };
    Lanes horner[VECTORS] = {}, sum[VECTORS] = {};
    for (int j = 0; j < P_BYTES; j++) {
#pragma GCC unroll 8
        for (int v = 0; v < VECTORS; v++) {
            const Lanes x = load(region + LANES * v + P_PAIRS * j);
            horner[v] = times2(horner[v]) ^ x;
            sum[v] ^= x;
        }
    }
    for (int v = 0; v < VECTORS; v++) {
        uint8_t a[LANES], b[LANES];
        make_pairs(horner[v], sum[v], a, b);
        const int m = LANES * v;
        const int count = P_PAIRS - m < LANES ? P_PAIRS - m : LANES;
        memcpy(parity + m, a, count);
        memcpy(parity + P_PAIRS + m, b, count);
    }
}

// Q pair q: a diagonal of 43 bytes through the region with P in place.
// Taken two bytes at a time, the region is 26 rows of 43 words, and word
// i of diagonal k (pairs 2k and 2k+1) is word i of row k + i (mod 26),
// word 43k + 44i (mod 1118) of the region. Eight neighbouring words from
// word 43k + 44s hold, in word u, word s + u of diagonal k - u: so loads
// 44 words apart, s from -7 to 42, walk eight diagonals at once, lane u
// from its word 0 at s = -u to its word 42 at s = 42 - u. Words outside
// that are other diagonals' and masked out, and a lane past its word 42
// keeps its Horner sum.
enum {
    WORDS = Q_BYTES,
    ROWS = P_BYTES + 2,
    ROW_WORDS = P_PAIRS / 2,
    REGION_WORDS = ROWS * ROW_WORDS,
    LANE_WORDS = LANES / 2,
    FIRST_STEP = 1 - LANE_WORDS,
    STEPS = WORDS - FIRST_STEP,
    GROUPS = (ROWS + LANE_WORDS - 1) / LANE_WORDS,
};

// The diagonal in word 0 of each group's vectors: the last group ends at
// diagonal ROWS - 1, overlapping the one before it.
constexpr int group_diagonal(int g)
{
    return g == GROUPS - 1 ? ROWS - 1 : LANE_WORDS * g + LANE_WORDS - 1;
}

struct QWalk {
    uint16_t at[STEPS][GROUPS];   // byte offset of each load
    uint8_t mask[STEPS][LANES];   // 0xFF where a lane's word is its diagonal's
    uint8_t going[STEPS][LANES];  // 0xFF where a lane has not passed its word 42
    constexpr QWalk() : at(), mask(), going()
    {
        for (int step = 0; step < STEPS; step++) {
            const int s = step + FIRST_STEP;
            for (int g = 0; g < GROUPS; g++) {
                const int word = ROW_WORDS * group_diagonal(g) + (ROW_WORDS + 1) * s + REGION_WORDS;
                at[step][g] = static_cast<uint16_t>(2 * (word % REGION_WORDS));
            }
            for (int u = 0; u < LANE_WORDS; u++) {
                const bool own = s + u >= 0 && s + u < WORDS;
                mask[step][2 * u] = mask[step][2 * u + 1] = own ? 0xFF : 0;
                going[step][2 * u] = going[step][2 * u + 1] = s + u < WORDS ? 0xFF : 0;
            }
        }
    }
};

constexpr QWalk Q_WALK;

void q_parity(const uint8_t* region, uint8_t* parity)
{
    // The region once more with its first vector after its end, for the
    // loads that wrap round.
    uint8_t ring[COVERED + LANES];
    memcpy(ring, region, COVERED);
    memcpy(ring + COVERED, region, LANES);
    const QWalk& walk = Q_WALK;
    Lanes horner[GROUPS] = {}, sum[GROUPS] = {};
    for (int step = 0; step < STEPS; step++) {
        const Lanes mask = load(walk.mask[step]), going = load(walk.going[step]);
#pragma GCC unroll 8
        for (int g = 0; g < GROUPS; g++) {
            const Lanes x = load(ring + walk.at[step][g]) & mask;
            horner[g] = ((times2(horner[g]) & going) | (horner[g] & ~going)) ^ x;
            sum[g] ^= x;
        }
    }
    for (int g = 0; g < GROUPS; g++) {
        uint8_t a[LANES], b[LANES];
        make_pairs(horner[g], sum[g], a, b);
        for (int lane = 0; lane < LANES; lane++) {
            const int q = 2 * (group_diagonal(g) - lane / 2) + lane % 2;
            parity[q] = a[lane];
            parity[Q_PAIRS + q] = b[lane];
        }
    }
}

// Where byte i of codeword w of a family lies in the covered bytes.
struct Family {
    int words;
    int length;
    int (*place)(int w, int i);
};

int p_place(int m, int i)
{
    return m + P_PAIRS * i;  // its pair are rows 24 and 25
}

int q_place(int q, int i)
{
    if (i < Q_BYTES) {
        return (P_PAIRS * (q / 2) + q % 2 + 88 * i) % COVERED;
    }
    return Q_PARITY + q + Q_PAIRS * (i - Q_BYTES);  // its pair, after P
}

const Family P_FAMILY = {P_PAIRS, P_BYTES + 2, p_place};
const Family Q_FAMILY = {Q_PAIRS, Q_BYTES + 2, q_place};

struct PassCount {
    int wrong = 0;    // codewords that did not hold
    int changed = 0;  // bytes corrected
};

// Checks each codeword of the family and corrects those with one wrong
// byte: an error e at byte i leaves the sums S0 = e and S1 = e 2^(n-1-i).
// Bytes below `fixed_below` are known and never corrected.
void correct_family(const Family& family, uint8_t* covered, int fixed_below, PassCount* count)
{
    const Field& f = field();
    for (int w = 0; w < family.words; w++) {
        uint8_t s0 = 0, s1 = 0;
        for (int i = 0; i < family.length; i++) {
            const uint8_t c = covered[family.place(w, i)];
            s0 ^= c;
            s1 = static_cast<uint8_t>(twice(s1) ^ c);
        }
        if (s0 == 0 && s1 == 0) {
            continue;
        }
        count->wrong++;
        if (s0 == 0 || s1 == 0) {
            continue;  // two errors or more
        }
        const int from_end = (f.log[s1] - f.log[s0] + 255) % 255;
        if (from_end >= family.length) {
            continue;
        }
        const int at = family.place(w, family.length - 1 - from_end);
        if (at < fixed_below) {
            continue;
        }
        covered[at] ^= s0;
        count->changed++;
    }
}

}  // namespace

bool parity_way_available(ParityWay way)
{
    return way == PARITY_PORTABLE || (way == PARITY_WIDE && parity_wide_available());
}

void make_sector_parity_with(ParityWay way, uint8_t* sector, int mode)
{
    // A Mode 2 sector's header counts as zeros; the region holds P once made.
    uint8_t* region = sector + COVERED_FROM;
    uint8_t header[HEADER];
    memcpy(header, region, HEADER);
    if (mode == 2) {
        memset(region, 0, HEADER);
    }
    if (way == PARITY_WIDE) {
        make_parity_wide(region);
    } else {
        p_parity(region, region + P_PARITY);
        q_parity(region, region + Q_PARITY);
    }
    memcpy(region, header, HEADER);
}

void make_sector_parity(uint8_t* sector, int mode)
{
    static const ParityWay fastest = parity_way_available(PARITY_WIDE) ? PARITY_WIDE : PARITY_PORTABLE;
    make_sector_parity_with(fastest, sector, mode);
}

int mend_sector_parity(uint8_t* sector, int mode)
{
    // Rounds after which a sector that still changes is given up on; one
    // or two mend all that can be mended.
    enum { ROUNDS = 8 };
    uint8_t* covered = sector + COVERED_FROM;
    uint8_t header[HEADER];
    memcpy(header, covered, HEADER);
    const int fixed_below = mode == 2 ? HEADER : 0;
    if (mode == 2) {
        memset(covered, 0, HEADER);
    }
    int changed = 0;
    bool whole = false;
    for (int round = 0; round < ROUNDS && !whole; round++) {
        PassCount count;
        correct_family(P_FAMILY, covered, fixed_below, &count);
        correct_family(Q_FAMILY, covered, fixed_below, &count);
        changed += count.changed;
        whole = count.wrong == 0;
        if (count.changed == 0) {
            break;
        }
    }
    if (mode == 2) {
        memcpy(covered, header, HEADER);
    }
    return whole ? changed : -1;
}
