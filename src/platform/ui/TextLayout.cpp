/*
 * Turns a UTF-8 string into positioned glyph quads. LayoutText has the string decoded to code
 * points, breaks them greedily into lines while measuring, then walks the lines again to align
 * them in the rectangle and emit the quads. The widths found in the first pass decide the
 * alignment in the second, so both measure through Advance. The code point and line buffers are
 * thread_local, so later calls reuse their storage.
 */
#include "platform/ui/TextLayout.h"

#include <cmath>

namespace fd {

void DecodeUtf8(std::string_view s, std::vector<int>& out) {
  out.clear();
  std::size_t i = 0, n = s.size();
  while (i < n) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int cp = 0xFFFD, len = 1;
    if (c < 0x80) {
      cp = c;
    } else if ((c >> 5) == 0x6) {
      len = 2;
      cp = c & 0x1F;
    } else if ((c >> 4) == 0xE) {
      len = 3;
      cp = c & 0x0F;
    } else if ((c >> 3) == 0x1E) {
      len = 4;
      cp = c & 0x07;
    } else {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // A sequence cut short by the end of the string becomes one U+FFFD and ends the decode, which
    // keeps s[i + k] below in range.
    if (i + len > n) {
      out.push_back(0xFFFD);
      break;
    }
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      unsigned char cc = static_cast<unsigned char>(s[i + k]);
      if ((cc >> 6) != 0x2) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (!ok) {
      out.push_back(0xFFFD);
      // Skip only the lead byte, so the byte that broke the sequence is read again as a possible
      // start: 0xC3 followed by 'A' gives U+FFFD, then 'A'.
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<std::size_t>(len);
  }
}

namespace {

struct Line {
  std::size_t begin, end;  // code point range, trailing spaces excluded
  float width;
};

float Advance(Font& font, const std::vector<int>& cps, std::size_t i, int px) {
  float a = font.Glyph(cps[i], px).advance;
  if (i + 1 < cps.size()) a += font.Kerning(cps[i], cps[i + 1], px);
  return a;
}

}  // namespace

void LayoutText(Font& font, std::string_view text, const TextSettings& st, TextLayoutResult& out) {
  out.glyphs.clear();
  out.lines = 0;
  out.contentWidth = out.contentHeight = 0;
  thread_local std::vector<int> cps;
  thread_local std::vector<Line> lines;
  DecodeUtf8(text, cps);
  lines.clear();
  int px = st.pixelSize;

  // Break into lines: greedy, at spaces where possible, inside a word only when the word alone
  // is wider than the rectangle.
  std::size_t i = 0, n = cps.size();
  while (i <= n) {
    std::size_t start = i;
    float width = 0;
    std::size_t lastBreak = std::string::npos;  // index of a space we could break at
    float widthAtBreak = 0;
    bool ended = false;
    while (i < n && cps[i] != '\n') {
      float a = Advance(font, cps, i, px);
      // Spaces do not trigger a break, and i > start keeps a glyph wider than the rectangle from
      // breaking before itself forever. With advances of 10 and a width of 35, "ab cd" overflows
      // at c (40 > 35) and breaks at the space, leaving "ab" with width 20.
      if (st.wrap && st.width > 0 && width + a > st.width + 0.01f && i > start && cps[i] != ' ') {
        if (lastBreak != std::string::npos) {
          lines.push_back({start, lastBreak, widthAtBreak});
          i = lastBreak + 1;
        } else {
          lines.push_back({start, i, width});
        }
        ended = true;
        break;
      }
      if (cps[i] == ' ') {
        lastBreak = i;
        widthAtBreak = width;
      }
      width += a;
      ++i;
    }
    if (ended) {
      while (i < n && cps[i] == ' ') ++i;
      continue;
    }
    // Trailing spaces do not count towards alignment.
    std::size_t end = i;
    while (end > start && cps[end - 1] == ' ') {
      --end;
      width -= Advance(font, cps, end, px);
    }
    lines.push_back({start, end, width});
    if (i >= n) break;
    ++i;  // past the '\n'
    // A newline at the very end opens one more empty line, so "a\n" counts as two.
    if (i == n) {
      lines.push_back({n, n, 0});
      break;
    }
  }

  float lineHeight = font.LineHeight(px) + st.lineSpacing;
  float ascent = font.Ascent(px);
  // Spacing lies only between lines: three lines of 20 with a spacing of 5 take 25 * 3 - 5 = 70.
  float blockHeight = lines.empty() ? 0 : lineHeight * static_cast<float>(lines.size()) - st.lineSpacing;
  // Relies on the enum listing rows of three, left to right and top to bottom: Bottom is 7, so
  // column 1 and row 2.
  int col = static_cast<int>(st.alignment) % 3;
  int row = static_cast<int>(st.alignment) / 3;
  float top = row == 0 ? 0 : row == 1 ? (st.height - blockHeight) * 0.5f : st.height - blockHeight;

  out.lines = static_cast<int>(lines.size());
  out.contentHeight = blockHeight;
  for (std::size_t l = 0; l < lines.size(); ++l) {
    const Line& line = lines[l];
    out.contentWidth = std::max(out.contentWidth, line.width);
    float x = col == 0 ? 0 : col == 1 ? (st.width - line.width) * 0.5f : st.width - line.width;
    // Whole pixels for the pen start and the baseline keep glyphs crisp.
    x = std::round(x);
    float baseline = std::round(top + ascent + lineHeight * static_cast<float>(l));
    for (std::size_t k = line.begin; k < line.end; ++k) {
      const GlyphInfo& g = font.Glyph(cps[k], px);
      // A glyph without a page adds no quad but still moves the pen.
      if (g.page)
        out.glyphs.push_back({x + g.x0, baseline + g.y0, x + g.x1, baseline + g.y1, g.u0, g.v0, g.u1, g.v1, g.page});
      x += Advance(font, cps, k, px);
    }
  }
}

}  // namespace fd
