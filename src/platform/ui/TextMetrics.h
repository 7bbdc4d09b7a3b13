// How large text and symbols are: the one thing layout needs from the fonts.
//
// The view layer measures through the installed `TextMetrics`. The renderer
// installs one that measures with the fonts it draws with, so that what is
// laid out is what is drawn:
//
//   ui::TextMetricsInstallation metrics(std::make_shared<PangoTextMetrics>());
//
// With none installed, a fixed approximation answers: every character
// 0.55 em wide (bold 0.58), lines 1.21 em high with the baseline at 0.97 em,
// symbols 1.2 em square. It is deterministic, which layout tests rely on.
//
// Main thread only; installations nest and must end in reverse order.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Style.h"

namespace sipo::ui {

struct TextRun {
    std::string text;  // UTF-8
    bool bold = false;
    friend bool operator==(const TextRun&, const TextRun&) = default;
};

struct TextStyle {
    Font font;
    double tracking = 0;
    std::optional<int> lineLimit;
    TextAlignment alignment = TextAlignment::leading;
    TruncationMode truncation = TruncationMode::tail;
    friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

struct TextMeasurement {
    Size size;
    double firstBaseline = 0;  // from the top
    double lastBaseline = 0;
};

class TextMetrics {
  public:
    virtual ~TextMetrics() = default;
    // The size of `runs` laid out in `style`: on one line with no width, else
    // wrapped at word boundaries to `width` (or cut to it on the last allowed
    // line, with an ellipsis).
    virtual TextMeasurement measure(const std::vector<TextRun>& runs, const TextStyle& style,
                                    std::optional<double> width) = 0;
    // The box of a symbol image at a point size and weight.
    virtual Size symbolSize(const std::string& name, double pointSize, FontWeight weight) = 0;
};

class ApproximateTextMetrics : public TextMetrics {
  public:
    TextMeasurement measure(const std::vector<TextRun>& runs, const TextStyle& style,
                            std::optional<double> width) override;
    Size symbolSize(const std::string& name, double pointSize, FontWeight weight) override;
};

TextMetrics& textMetrics();

class TextMetricsInstallation {
  public:
    explicit TextMetricsInstallation(std::shared_ptr<TextMetrics> metrics);
    ~TextMetricsInstallation();
    TextMetricsInstallation(const TextMetricsInstallation&) = delete;
    TextMetricsInstallation& operator=(const TextMetricsInstallation&) = delete;

  private:
    std::shared_ptr<TextMetrics> previous_;
};

// The text of runs joined, for lookups.
std::string plainText(const std::vector<TextRun>& runs);
// Inline Markdown as the platform renders it in text: **bold** spans.
std::vector<TextRun> parseInlineMarkdown(const std::string& markdown);

}  // namespace sipo::ui
