#include "plain_text.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace morva {

namespace {
constexpr unsigned char ESC = 0x1B, BEL = 0x07, CR = 0x0D, LF = 0x0A, DEL = 0x7F;
// Bytes kept as they are in text: printable ones, CR and LF.
constexpr bool Kept(unsigned char b) { return b == CR || b == LF || (b >= 0x20 && b != DEL); }
}  // namespace

void PlainTextFilter::Feed(std::string_view piece, std::string& out) {
    // Written through a pointer into room made first, then cut to what was kept.
    const std::size_t before = out.size();
    out.resize(before + piece.size());
    char* const begin = out.data();
    char* w = begin + before;
    const char* p = piece.data();
    const char* const end = p + piece.size();
    while (p < end) {
        if (state_ == State::Text) {
            // The text between control sequences, in a tight loop of its own: 16 bytes a step
            // where the processor allows (out has room for them: w never passes p's place).
#if defined(__SSE2__)
            const __m128i high = _mm_set1_epi8(static_cast<char>(0xE0)), zero = _mm_setzero_si128();
            const __m128i cr = _mm_set1_epi8(static_cast<char>(CR)), lf = _mm_set1_epi8(static_cast<char>(LF));
            const __m128i del = _mm_set1_epi8(static_cast<char>(DEL));
            while (end - p >= 16) {
                const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(w), x);
                const __m128i control = _mm_andnot_si128(_mm_or_si128(_mm_cmpeq_epi8(x, cr), _mm_cmpeq_epi8(x, lf)),
                                                         _mm_cmpeq_epi8(_mm_and_si128(x, high), zero));
                const unsigned dropped =
                    static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(control, _mm_cmpeq_epi8(x, del))));
                if (dropped == 0) {
                    p += 16;
                    w += 16;
                    continue;
                }
                const int kept = __builtin_ctz(dropped);
                p += kept;
                w += kept;
                break;
            }
#endif
            while (p < end && Kept(static_cast<unsigned char>(*p))) *w++ = *p++;
            if (p == end) break;
            // A whole colour sequence (ESC, "[", parameters, final byte) is passed over at once:
            // the game sends one every dozen bytes or so. One cut by the piece's end goes the
            // long way below.
            if (static_cast<unsigned char>(*p) == ESC && end - p >= 3 && p[1] == '[') {
                const char* q = p + 2;
                while (q < end && static_cast<unsigned char>(*q - 0x20) < 0x20) ++q;
                if (q < end && static_cast<unsigned char>(*q - 0x40) <= 0x7E - 0x40) {
                    p = q + 1;
                    continue;
                }
            }
        } else if (state_ == State::Csi) {
            // A sequence's parameter and intermediate bytes (0x20 to 0x3F) change nothing.
            while (p < end && static_cast<unsigned char>(*p - 0x20) < 0x20) ++p;
            if (p == end) break;
        }
        const char ch = *p++;
        const unsigned char b = static_cast<unsigned char>(ch);
        switch (state_) {
        case State::Text:
            if (b == ESC) state_ = State::Escape;
            break;
        case State::Escape:
            if (b == '[') state_ = State::Csi;
            else if (b == ']' || b == 'P' || b == 'X' || b == '^' || b == '_') state_ = State::String;
            else if (b >= 0x20 && b <= 0x2F) state_ = State::EscIntermediate;
            else if (b == ESC) state_ = State::Escape;
            else if (b < 0x20) {
                // A control cancels the sequence; CR and LF still count as line ends.
                state_ = State::Text;
                if (b == CR || b == LF) *w++ = ch;
            } else state_ = State::Text;
            break;
        case State::Csi:
            if (b >= 0x40 && b <= 0x7E) state_ = State::Text;
            else if (b == ESC) state_ = State::Escape;
            else if (b == 0x18 || b == 0x1A) state_ = State::Text;  // CAN, SUB abort
            break;
        case State::EscIntermediate:
            if (b >= 0x30 && b <= 0x7E) state_ = State::Text;
            else if (b == ESC) state_ = State::Escape;
            else if (b < 0x20 || b > 0x7E) state_ = State::Text;
            break;
        case State::String:
            if (b == BEL) state_ = State::Text;
            else if (b == ESC) state_ = State::StringEscape;
            break;
        case State::StringEscape:
            state_ = (b == '\\') ? State::Text : State::String;
            break;
        }
    }
    out.resize(static_cast<std::size_t>(w - begin));
}

}  // namespace morva
