#pragma once
// Reads a printed PDF back with poppler's tools: page count and size (pdfinfo), the words of
// each page with their boxes (pdftotext -bbox), bold runs (pdftohtml -xml) and the ink of a
// page (pdftoppm -gray) for rules and underlines.
#include "common/ToolRunner.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

namespace iwtest {

struct Word {
    int page;                      // from 1
    double xMin, yMin, xMax, yMax; // points from the top left
    std::string text;
};

// Characters of the XML entities pdftotext writes.
inline std::string unescape(std::string s) {
    const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    for (auto& [from, to] : entities)
        for (size_t at; (at = s.find(from)) != std::string::npos;)
            s.replace(at, std::strlen(from), to);
    return s;
}

class PdfProbe {
public:
    explicit PdfProbe(std::string path) : path_(std::move(path)) {
        std::string info = runProgram({"pdfinfo", path_}).text();
        std::smatch m;
        if (std::regex_search(info, m, std::regex("Pages:\\s+(\\d+)")))
            pages_ = std::stoi(m[1]);
        if (std::regex_search(info, m, std::regex("Page size:\\s+([0-9.]+) x ([0-9.]+)"))) {
            width_ = std::stod(m[1]);
            height_ = std::stod(m[2]);
        }
        std::string bbox = runProgram({"pdftotext", "-bbox", path_, "-"}).out;
        std::regex word(
            "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">"
            "([^<]*)</word>");
        int page = 0;
        size_t at = 0;
        for (;;) {
            size_t nextPage = bbox.find("<page ", at);
            size_t nextWord = bbox.find("<word ", at);
            if (nextWord == std::string::npos)
                break;
            if (nextPage != std::string::npos && nextPage < nextWord) {
                ++page;
                at = nextPage + 1;
                continue;
            }
            size_t end = bbox.find("</word>", nextWord);
            std::string one = bbox.substr(nextWord, end + 7 - nextWord);
            if (std::regex_match(one, m, word))
                words_.push_back({page, std::stod(m[1]), std::stod(m[2]), std::stod(m[3]),
                                  std::stod(m[4]), unescape(m[5])});
            at = end;
        }
    }

    int pages() const { return pages_; }
    double width() const { return width_; }
    double height() const { return height_; }
    const std::vector<Word>& words() const { return words_; }

    std::vector<Word> wordsOn(int page) const {
        std::vector<Word> out;
        for (const auto& w : words_)
            if (w.page == page)
                out.push_back(w);
        return out;
    }
    // The first word of the text on the page (or anywhere when page is 0); null when none.
    const Word* find(const std::string& text, int page = 0) const {
        for (const auto& w : words_)
            if (w.text == text && (page == 0 || w.page == page))
                return &w;
        return nullptr;
    }
    int count(const std::string& text) const {
        int n = 0;
        for (const auto& w : words_)
            n += w.text == text;
        return n;
    }

    // The page's text laid out as lines (pdftotext -layout).
    std::string layout(int page) const {
        const std::string n = std::to_string(page);
        return runProgram({"pdftotext", "-layout", "-f", n, "-l", n, path_, "-"}).out;
    }

    // The texts pdftohtml marks bold on a page.
    std::vector<std::string> boldTexts(int page) const {
        const std::string n = std::to_string(page);
        std::string xml =
            runProgram({"pdftohtml", "-xml", "-i", "-stdout", "-q", "-f", n, "-l", n, path_}).out;
        std::vector<std::string> out;
        std::regex bold("<b>([^<]*)</b>");
        for (std::sregex_iterator it(xml.begin(), xml.end(), bold), end; it != end; ++it)
            out.push_back(unescape((*it)[1]));
        return out;
    }

    // The page rendered in grey at dpi, as rows of 0 (black) to 255 (white).
    struct Image {
        int width = 0, height = 0;
        std::vector<unsigned char> pixels;
        unsigned char at(int x, int y) const { return pixels[size_t(y) * width + x]; }
        // Dark pixels in row y between x0 and x1.
        int darkInRow(int y, int x0, int x1) const {
            int n = 0;
            for (int x = std::max(0, x0); x < std::min(width, x1); ++x)
                n += at(x, y) < 128;
            return n;
        }
    };
    Image render(int page, int dpi) const {
        const std::string n = std::to_string(page);
        std::string pgm =
            runProgram({"pdftoppm", "-gray", "-r", std::to_string(dpi), "-f", n, "-l", n, path_})
                .out;
        Image image;
        int maxValue = 0, consumed = 0;
        if (std::sscanf(pgm.c_str(), "P5 %d %d %d%n", &image.width, &image.height, &maxValue,
                        &consumed) != 3)
            return {};
        size_t start = size_t(consumed) + 1;
        if (pgm.size() < start + size_t(image.width) * image.height)
            return {};
        image.pixels.assign(pgm.begin() + long(start), pgm.end());
        return image;
    }

    // Rows (in points from the top) where a dark line runs across at least `fraction` of the
    // page width, each run of adjacent rows given once.
    std::vector<double> rules(int page, double fraction = 0.5, int dpi = 144) const {
        Image img = render(page, dpi);
        std::vector<double> out;
        bool inRule = false;
        for (int y = 0; y < img.height; ++y) {
            bool rule = img.darkInRow(y, 0, img.width) >= int(img.width * fraction);
            if (rule && !inRule)
                out.push_back(y * 72.0 / dpi);
            inRule = rule;
        }
        return out;
    }

private:
    std::string path_;
    int pages_ = 0;
    double width_ = 0, height_ = 0;
    std::vector<Word> words_;
};

} // namespace iwtest
