// SPDX-License-Identifier: GPL-3.0-or-later
#include "disc/toc/toc_sheet.h"

#include <stdio.h>
#include <string.h>

#include "disc/checked_math.h"
#include "disc/sheet_number.h"

namespace {

enum { AUDIO_BLOCK = 2352, SAMPLE_BYTES = 4, MAX_TRACKS = 99 };

// Larger counts than any disc holds, but small enough that bytes of them
// add up without overflow.
const int64_t MAX_NUMBER = static_cast<int64_t>(1) << 40;

enum TokenKind { WORD, NUMBER, MSF, STRING, OFFSET, PUNCT, END };

struct Token {
    TokenKind kind;
    int line;
    std::string text;   // WORD, STRING (unquoted), PUNCT; NUMBER and MSF as written
    int64_t value = 0;  // NUMBER, OFFSET; MSF in frames
};

std::string at_line(int line, const std::string& what)
{
    return "line " + std::to_string(line) + ": " + what;
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

bool is_word_char(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || is_digit(c) || c == '_';
}

// The digits from text[*i] on.
std::string scan_digits(const std::string& text, size_t* i)
{
    const size_t first = *i;
    while (*i < text.size() && is_digit(text[*i])) {
        ++*i;
    }
    return text.substr(first, *i - first);
}

// A quoted string from the opening quote at text[*i]. cdrdao knows two
// escapes: \" for a quote and \ooo (three octal digits) for any byte; any
// other backslash stands for itself.
bool scan_string(const std::string& text, size_t* i, int line, std::string* out, std::string* why)
{
    for (++*i; *i < text.size(); ++*i) {
        const char c = text[*i];
        if (c == '"') {
            ++*i;
            return true;
        }
        if (c == '\n') {
            break;
        }
        if (c == '\\' && *i + 1 < text.size() && text[*i + 1] == '"') {
            out->push_back('"');
            ++*i;
        } else if (c == '\\' && *i + 1 < text.size() && is_digit(text[*i + 1])) {
            int value = 0;
            for (int k = 1; k <= 3; k++) {
                const char d = *i + k < text.size() ? text[*i + k] : 0;
                if (d < '0' || d > '7') {
                    *why = at_line(line, "a backslash and digits in a string must be three octal digits");
                    return false;
                }
                value = value * 8 + (d - '0');
            }
            if (value > 255) {
                *why = at_line(line, "the octal escape \\" + text.substr(*i + 1, 3) + " is no byte");
                return false;
            }
            out->push_back(static_cast<char>(value));
            *i += 3;
        } else {
            out->push_back(c);
        }
    }
    *why = at_line(line, "a string is not closed on its line");
    return false;
}

bool tokenize(const std::string& text, std::vector<Token>* tokens, std::string* why)
{
    int line = 1;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\n') {
            line++;
            i++;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            i++;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            while (i < text.size() && text[i] != '\n') {
                i++;
            }
        } else if (c == '"') {
            Token t = {STRING, line, ""};
            if (!scan_string(text, &i, line, &t.text, why)) {
                return false;
            }
            tokens->push_back(t);
        } else if (c == '#') {
            Token t = {OFFSET, line, ""};
            i++;
            const std::string digits = scan_digits(text, &i);
            if (digits.empty()) {
                *why = at_line(line, "'#' must be followed by a byte offset");
                return false;
            }
            if (!read_sheet_number(digits, 0, MAX_NUMBER, &t.value)) {
                *why = at_line(line, "the offset #" + digits + " is too large");
                return false;
            }
            tokens->push_back(t);
        } else if (is_digit(c)) {
            // A number, or mm:ss:ff.
            Token t = {NUMBER, line, scan_digits(text, &i)};
            int parts = 1;
            while (parts < 3 && i + 1 < text.size() && text[i] == ':' && is_digit(text[i + 1])) {
                i++;
                t.text += ":" + scan_digits(text, &i);
                parts++;
            }
            if (parts == 2) {
                *why = at_line(line, "a position must be written mm:ss:ff");
                return false;
            }
            std::string reason;
            if (parts == 3 && !read_sheet_msf(t.text, &t.value, &reason)) {
                *why = at_line(line, reason);
                return false;
            }
            if (parts == 1 && !read_sheet_number(t.text, 0, MAX_NUMBER, &t.value)) {
                *why = at_line(line, "the number " + t.text + " is too large");
                return false;
            }
            t.kind = parts == 3 ? MSF : NUMBER;
            if (i < text.size() && is_word_char(text[i])) {
                *why = at_line(line, "a number runs into a word");
                return false;
            }
            tokens->push_back(t);
        } else if (is_word_char(c)) {
            Token t = {WORD, line, ""};
            while (i < text.size() && is_word_char(text[i])) {
                t.text.push_back(text[i++]);
            }
            tokens->push_back(t);
        } else if (c == '{' || c == '}' || c == ',' || c == ':') {
            tokens->push_back({PUNCT, line, std::string(1, c)});
            i++;
        } else {
            const unsigned char u = static_cast<unsigned char>(c);
            char shown[8];
            snprintf(shown, sizeof shown, u < 0x20 || u >= 0x7F ? "\\x%02X" : "%c", u);
            *why = at_line(line, std::string("unexpected character '") + shown + "'");
            return false;
        }
    }
    tokens->push_back({END, line, ""});
    return true;
}

const SectorFormat* format_of(const std::string& mode)
{
    static const struct {
        const char* name;
        const SectorFormat* format;
    } modes[] = {
        {"AUDIO", &SECTOR_AUDIO},
        {"MODE1", &SECTOR_MODE1_2048},
        {"MODE1_RAW", &SECTOR_MODE1_2352},
        {"MODE2", &SECTOR_MODE2_FORMLESS},
        {"MODE2_FORM1", &SECTOR_MODE2_2048},
        {"MODE2_FORM2", &SECTOR_MODE2_2324},
        {"MODE2_FORM_MIX", &SECTOR_MODE2_2336},  // the subheader and 2328 bytes
        {"MODE2_RAW", &SECTOR_MODE2_2352},
    };
    for (const auto& m : modes) {
        if (mode == m.name) {
            return m.format;
        }
    }
    return nullptr;
}

struct Parser {
    std::vector<Token> tokens;
    size_t at = 0;
    std::string* why;

    const Token& peek() const { return tokens[at]; }
    const Token& take() { return tokens[at < tokens.size() - 1 ? at++ : at]; }

    bool is_word(const char* word) const { return peek().kind == WORD && peek().text == word; }

    bool fail(const Token& where, const std::string& what)
    {
        *why = at_line(where.line, what);
        return false;
    }

    // What stands at the current token, for messages.
    std::string shown() const
    {
        const Token& t = peek();
        switch (t.kind) {
        case END: return "the end of the file";
        case STRING: return "a string";
        case NUMBER:
        case MSF: return "a number";
        case OFFSET: return "'#" + std::to_string(t.value) + "'";
        default: return "'" + t.text + "'";
        }
    }

    bool expect(TokenKind kind, const char* what, Token* out)
    {
        if (peek().kind != kind) {
            return fail(peek(), std::string("expected ") + what + ", found " + shown());
        }
        *out = take();
        return true;
    }

    // A CD_TEXT block: read over, braces and all.
    bool skip_block()
    {
        const Token keyword = take();
        if (!(peek().kind == PUNCT && peek().text == "{")) {
            return fail(keyword, "CD_TEXT must be followed by a block in braces");
        }
        int depth = 0;
        do {
            const Token& t = take();
            if (t.kind == END) {
                return fail(keyword, "the CD_TEXT block here is not closed");
            }
            if (t.kind == PUNCT && t.text == "{") {
                depth++;
            } else if (t.kind == PUNCT && t.text == "}") {
                depth--;
            }
        } while (depth > 0);
        return true;
    }

    // A length or a position: mm:ss:ff in blocks of `block` bytes, or a
    // count of `unit`-byte units (samples of audio, bytes of data).
    bool length(int64_t block, int64_t unit, int64_t* bytes, const char* what)
    {
        if (peek().kind != MSF && peek().kind != NUMBER) {
            return fail(peek(), std::string("expected ") + what + ", found " + shown());
        }
        const Token t = take();
        if (!checked_mul(t.value, t.kind == MSF ? block : unit, bytes)) {
            return fail(t, "a length is too large");
        }
        return true;
    }

    bool position(TocMark* mark, const char* what)
    {
        if (peek().kind != MSF) {
            return fail(peek(), std::string("expected ") + what + " as mm:ss:ff, found " + shown());
        }
        mark->line = peek().line;
        mark->frames = take().value;
        return true;
    }

    bool header()
    {
        for (;;) {
            if (is_word("CD_DA") || is_word("CD_ROM") || is_word("CD_ROM_XA")) {
                take();
            } else if (is_word("CATALOG")) {
                const Token keyword = take();
                Token number;
                if (!expect(STRING, "the catalog number in quotes", &number)) {
                    return false;
                }
                if (number.text.size() != 13 || strspn(number.text.c_str(), "0123456789") != 13) {
                    return fail(keyword, "a CATALOG number has exactly 13 digits");
                }
            } else if (is_word("CD_TEXT")) {
                if (!skip_block()) {
                    return false;
                }
            } else if (is_word("FIRST_TRACK_NO")) {
                // cdrdao's show-toc and toc2cue still number the tracks
                // from 1, and so does this reader.
                take();
                Token number;
                if (!expect(NUMBER, "a track number", &number)) {
                    return false;
                }
                if (number.value < 1 || number.value > MAX_TRACKS) {
                    return fail(number, "FIRST_TRACK_NO " + number.text + " is no track number (1 to 99)");
                }
            } else {
                return true;
            }
        }
    }

    bool flags()
    {
        for (;;) {
            if (is_word("NO")) {
                take();
                if (!is_word("COPY") && !is_word("PRE_EMPHASIS")) {
                    return fail(peek(), "NO must be followed by COPY or PRE_EMPHASIS");
                }
                take();
            } else if (is_word("COPY") || is_word("PRE_EMPHASIS") || is_word("TWO_CHANNEL_AUDIO") ||
                       is_word("FOUR_CHANNEL_AUDIO")) {
                take();
            } else if (is_word("ISRC")) {
                take();
                Token code;
                if (!expect(STRING, "the ISRC code in quotes", &code)) {
                    return false;
                }
            } else if (is_word("CD_TEXT")) {
                if (!skip_block()) {
                    return false;
                }
            } else {
                return true;
            }
        }
    }

    // FILE/AUDIOFILE "name" [SWAP] [#offset] start [length]
    bool audio_file(TocPiece* piece)
    {
        Token name;
        if (!expect(STRING, "the file name in quotes", &name)) {
            return false;
        }
        piece->file = name.text;
        const size_t n = piece->file.size();
        piece->wave = n > 4 && piece->file.compare(n - 4, 4, ".wav") == 0;
        if (is_word("SWAP")) {
            take();  // byte order of the samples: nothing to read here depends on it
        }
        if (peek().kind == OFFSET) {
            piece->offset = take().value;
        }
        int64_t start;
        if (!length(AUDIO_BLOCK, SAMPLE_BYTES, &start, "the start in the file (mm:ss:ff or samples)")) {
            return false;
        }
        if (!checked_add(piece->offset, start, &piece->offset)) {
            return fail(peek(), "the start in the file is too large");
        }
        if (peek().kind == MSF || peek().kind == NUMBER) {
            return length(AUDIO_BLOCK, SAMPLE_BYTES, &piece->length, "a length");
        }
        return true;
    }

    // DATAFILE "name" [#offset] [length]
    bool data_file(const TocTrack& track, TocPiece* piece)
    {
        Token name;
        if (!expect(STRING, "the file name in quotes", &name)) {
            return false;
        }
        piece->file = name.text;
        if (peek().kind == OFFSET) {
            piece->offset = take().value;
        }
        if (peek().kind == MSF || peek().kind == NUMBER) {
            return length(track.format->size, 1, &piece->length, "a length");
        }
        return true;
    }

    // ZERO [mode [sub-channel mode]] length: zero sectors, in blocks of
    // the track's mode whatever mode they are said to have.
    bool zero(const TocTrack& track, TocPiece* piece)
    {
        const SectorFormat* own = nullptr;
        if (peek().kind == WORD) {
            own = format_of(peek().text);
            if (own == nullptr) {
                return fail(peek(), "unknown mode '" + peek().text + "' for ZERO");
            }
            take();
            if (is_word("RW") || is_word("RW_RAW")) {
                take();
            }
        }
        const Token& t = peek();
        if (!length(track.format->size, 1, &piece->length, "a length")) {
            return false;
        }
        if (own != nullptr && t.kind == NUMBER) {
            if (piece->length % own->size != 0) {
                return fail(t, "a ZERO length in bytes must be whole sectors of its mode");
            }
            piece->length = piece->length / own->size * track.format->size;
        }
        return true;
    }

    bool track_body(TocTrack* track)
    {
        const bool audio = track->format == &SECTOR_AUDIO;
        int audio_pieces = 0, data_pieces = 0;
        if (!flags()) {
            return false;
        }
        if (is_word("PREGAP")) {
            // As SILENCE (or ZERO) of that length, then START.
            take();
            TocPiece gap;
            gap.line = peek().line;
            gap.zero = true;
            TocMark length;
            if (!position(&length, "the pregap length")) {
                return false;
            }
            gap.length = length.frames * track->format->size;
            track->pieces.push_back(gap);
            (audio ? audio_pieces : data_pieces)++;
            track->start_after = 1;
            track->start.line = gap.line;
        }
        for (;;) {
            const Token keyword = peek();
            TocPiece piece;
            piece.line = keyword.line;
            if (is_word("FILE") || is_word("AUDIOFILE")) {
                take();
                if (!audio) {
                    return fail(keyword, keyword.text + " is for audio tracks only (use DATAFILE)");
                }
                if (!audio_file(&piece)) {
                    return false;
                }
                audio_pieces++;
            } else if (is_word("SILENCE")) {
                take();
                if (!audio) {
                    return fail(keyword, "SILENCE is for audio tracks only (use ZERO)");
                }
                piece.zero = true;
                if (!length(AUDIO_BLOCK, SAMPLE_BYTES, &piece.length, "a length")) {
                    return false;
                }
                audio_pieces++;
            } else if (is_word("DATAFILE")) {
                take();
                if (!data_file(*track, &piece)) {
                    return false;
                }
                data_pieces++;
            } else if (is_word("ZERO")) {
                take();
                piece.zero = true;
                if (!zero(*track, &piece)) {
                    return false;
                }
                data_pieces++;
            } else if (is_word("START")) {
                take();
                if (track->start_after >= 0 || track->start.frames >= 0) {
                    return fail(keyword, "the track's START (the end of its pregap) is given twice");
                }
                track->start.line = keyword.line;
                if (peek().kind == MSF) {
                    track->start.frames = take().value;
                } else {
                    track->start_after = static_cast<int>(track->pieces.size());
                }
                continue;
            } else if (is_word("FIFO")) {
                return fail(keyword, "FIFO data cannot be part of a disc image");
            } else if (is_word("END")) {
                return fail(keyword, "END is not read here (it is no statement of cdrdao's manual)");
            } else {
                break;
            }
            if (audio_pieces > 0 && data_pieces > 0) {
                return fail(keyword, "FILE, AUDIOFILE and SILENCE cannot be mixed with DATAFILE and ZERO in one track");
            }
            track->pieces.push_back(piece);
        }
        if (track->pieces.empty()) {
            return fail(peek(), "expected FILE, DATAFILE, SILENCE or ZERO for the track of line " +
                                    std::to_string(track->line) + ", found " + shown());
        }
        while (is_word("INDEX")) {
            take();
            TocMark index;
            if (!position(&index, "the index position")) {
                return false;
            }
            track->indexes.push_back(index);
        }
        return true;
    }

    bool track(TocSheet* sheet)
    {
        const Token keyword = take();
        TocTrack track;
        track.line = keyword.line;
        Token mode;
        if (!expect(WORD, "a track mode", &mode)) {
            return false;
        }
        track.format = format_of(mode.text);
        if (track.format == nullptr) {
            return fail(mode, "unknown track mode '" + mode.text + "'");
        }
        if (is_word("RW") || is_word("RW_RAW")) {
            return fail(peek(), "tracks with sub-channel data (" + peek().text + ") are not read");
        }
        if (sheet->tracks.size() == MAX_TRACKS) {
            return fail(keyword, "a disc has at most 99 tracks");
        }
        if (!track_body(&track)) {
            return false;
        }
        sheet->tracks.push_back(track);
        return true;
    }
};

}  // namespace

bool parse_toc_sheet(const std::string& text, TocSheet* sheet, std::string* why)
{
    Parser p;
    p.why = why;
    sheet->tracks.clear();
    if (!tokenize(text, &p.tokens, why) || !p.header()) {
        return false;
    }
    if (!p.is_word("TRACK")) {
        return p.fail(p.peek(), "expected TRACK, found " + p.shown());
    }
    while (p.is_word("TRACK")) {
        if (!p.track(sheet)) {
            return false;
        }
    }
    if (p.peek().kind != END) {
        return p.fail(p.peek(), "expected TRACK, found " + p.shown());
    }
    return true;
}
