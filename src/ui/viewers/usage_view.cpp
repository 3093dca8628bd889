/*
 * Builds the Usage tab as one scrolling column of sections and refills it from the tracker's
 * statistics. The constructor builds every section once, keeping pointers to the labels, cards,
 * chart and row layouts it later fills. It then connects the tracker's record and pricing signals
 * to refresh. refresh recomputes the stats, updates the reset date and the cards, and then
 * rebuilds the character rows, model rows, chart days and pricing rows in turn. The chart's days
 * are also rebuilt by a timer set for the next local midnight, and when the view is shown on a
 * later date.
 */
#include "ui/viewers/usage_view.h"

#include "core/clock_timer.h"
#include "state/color.h"
#include "ui/kit/palette.h"
#include "ui/kit/text_kit.h"
#include "ui/viewers/daily_usage_chart.h"
#include "ui/viewers/price_field.h"
#include "ui/viewers/stat_card.h"
#include "ui/viewers/usage_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The length of the chart window; buildLast30Days walks back kDays - 1 days from today.
constexpr int kDays = 30;
constexpr int kHorizontalPadding = 16;

// Elides the text to the given pixel width in this font and fixes the label at that width, so a
// long name ends in an ellipsis instead of widening its row. The elision is computed once, when
// the label is created; rows are recreated on each refresh.
QLabel* oneLine(const QString& text, const QFont& font, TextKit::Tone tone, int width, QWidget* parent) {
    auto* created = TextKit::lineLabel(QFontMetrics(font).elidedText(text, Qt::ElideRight, width), font, tone, parent);
    created->setFixedWidth(width);
    return created;
}

QLabel* sectionTitle(const QString& title, QWidget* parent) {
    return TextKit::lineLabel(title, TextKit::font(10, QFont::Bold), TextKit::Tone::secondary, parent);
}

// Installs a zero-margin horizontal layout on the line widget and returns it for the caller to
// fill.
QHBoxLayout* rowLayout(QWidget* line, int spacing) {
    auto* row = new QHBoxLayout(line);
    row->setSpacing(spacing);
    row->setContentsMargins(0, 0, 0, 0);
    return row;
}

// Takes items from the front until the layout is empty. Each widget is hidden at once, so it
// disappears before its deferred deletion runs. deleteLater waits for the event loop, so a row
// whose widget sent the signal that led to this refresh is not destroyed while that signal is
// still being delivered. Layout items are deleted directly, since they are not QObjects.
void clearRows(QVBoxLayout* rows) {
    while (QLayoutItem* item = rows->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

// A coloured dot and its label under the chart.
class LegendDot : public QWidget {
public:
    // The dot has a fixed 8 by 8 size, and its colour never changes after construction.
    LegendDot(const QColor& color, QWidget* parent) : QWidget(parent), color_(color) { setFixedSize(8, 8); }

protected:
    // Fills the widget's square with an antialiased circle in the dot's colour, with no outline.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color_);
        painter.drawEllipse(rect());
    }

private:
    QColor color_;
};

QWidget* legendItem(const QColor& color, const QString& text, QWidget* parent) {
    auto* item = new QWidget(parent);
    auto* row = new QHBoxLayout(item);
    row->setSpacing(4);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new LegendDot(color, item));
    row->addWidget(TextKit::lineLabel(text, TextKit::font(10), TextKit::Tone::secondary, item));
    return item;
}

// Copies the map's values into a list and sorts it by total tokens, largest first. stable_sort
// keeps std::map's key order among equal totals; for example, totals A:5, B:9, C:5 come out as B,
// A, C.
template <typename Stats>
QList<Stats> byTotalTokens(const std::map<QString, Stats>& map) {
    QList<Stats> rows;
    for (const auto& [key, stats] : map)
        rows.append(stats);
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Stats& a, const Stats& b) { return a.totalTokens > b.totalTokens; });
    return rows;
}

}  // namespace

// Below 1000 the exact integer is returned, including zero and negative values. Example: 1500
// gives "1.5K", and 999999 gives "1000.0K", so it falls through to "1.0M".
QString UsageView::formatNumber(std::int64_t n) {
    if (n < 1000)
        return QString::number(n);
    const QString thousands = QString::asprintf("%.1fK", double(n) / 1000.0);
    // The string check catches values up to 999999 whose one-decimal K form rounds up to 1000.0.
    if (n <= 999999 && thousands != QStringLiteral("1000.0K"))
        return thousands;
    return QString::asprintf("%.1fM", double(n) / 1000000.0);
}

QString UsageView::dayTooltip(const DayUsageStats& day) {
    // For days built by buildLast30Days, the date is a yyyy-MM-dd key, so its last five characters
    // are MM-dd.
    const QString monthDay = day.date.right(5);
    if (day.totalTokens == 0)
        return monthDay + QStringLiteral(": no usage");
    return QStringLiteral("%1: %2 tokens (%3 in / %4 out)")
        .arg(monthDay, formatNumber(day.totalTokens), formatNumber(day.inputTokens), formatNumber(day.outputTokens));
}

// Counting calendar days, not 24-hour steps, so a day of 23 or 25 hours
// around a clock change is neither skipped nor counted twice.
QList<DayUsageStats> UsageView::buildLast30Days(const UsageStats& stats, QDate today) {
    QList<DayUsageStats> days;
    // i runs from 29 down to 0, so the list goes from 29 days before today up to today. Each day
    // is looked up by its yyyy-MM-dd key, and a day with no entry gets zero figures under that
    // key.
    for (int i = kDays - 1; i >= 0; --i) {
        const QString key = today.addDays(-i).toString(QStringLiteral("yyyy-MM-dd"));
        const auto found = stats.perDay.find(key);
        days.append(found != stats.perDay.end() ? found->second : DayUsageStats{key, 0, 0, 0});
    }
    return days;
}

QList<CharacterUsageStats> UsageView::characterRows(const UsageStats& stats) {
    return byTotalTokens(stats.perCharacter);
}

QList<ModelUsageStats> UsageView::modelRows(const UsageStats& stats) {
    return byTotalTokens(stats.perModel);
}

// A null tracker falls back to the shared tracker, and an empty clock falls back to the system's
// local date and time.
UsageView::UsageView(UsageTracker* usageTracker, QWidget* parent, Clock now)
    : QWidget(parent),
      usageTracker_(usageTracker ? usageTracker : UsageTracker::shared()),
      now_(now ? std::move(now) : [] { return QDateTime::currentDateTime(); }),
      midnight_(new ClockTimer(CLOCK_BOOTTIME, this)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("usageScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);

    // All sections are built into the content widget before it is handed to the scroll area.
    // setWidgetResizable makes the content follow the viewport's width, and with horizontal
    // scrolling off, rows never scroll sideways.
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setSpacing(20);
    column->setContentsMargins(kHorizontalPadding, 16, kHorizontalPadding, 16);
    column->addWidget(resetLine());
    column->addWidget(summaryCards());
    // section writes its rows layout through the pointer argument, so characterRows_ and
    // modelRows_ are set here, before refresh fills them.
    column->addWidget(characterSection_ = section(QStringLiteral("BY CHARACTER"), &characterRows_));
    column->addWidget(modelSection_ = section(QStringLiteral("BY MODEL"), &modelRows_));
    column->addWidget(dailyUsageChart());
    column->addWidget(pricingSection());
    column->addWidget(legendAndClear());
    column->addWidget(emptyState());
    column->addStretch(1);
    scroll->setWidget(content);

    // The connections and refresh come last, because refresh uses every widget pointer set above.
    connect(midnight_, &ClockTimer::timeout, this, &UsageView::showDays);
    connect(usageTracker_, &UsageTracker::recordsChanged, this, &UsageView::refresh);
    connect(usageTracker_, &UsageTracker::pricingChanged, this, &UsageView::refresh);
    refresh();
}

// refresh hides this row when there are no records, and fills resetDate_ with the oldest record's
// local date.
QWidget* UsageView::resetLine() {
    resetLine_ = new QWidget(this);
    resetLine_->setObjectName(QStringLiteral("resetLine"));
    auto* row = new QHBoxLayout(resetLine_);
    row->setSpacing(4);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(TextKit::lineLabel(QStringLiteral("Total since last reset:"), TextKit::font(11),
                                      TextKit::Tone::secondary, resetLine_));
    resetDate_ = TextKit::lineLabel(QString(), TextKit::font(11, QFont::Medium), TextKit::Tone::secondary, resetLine_);
    resetDate_->setObjectName(QStringLiteral("resetDate"));
    row->addWidget(resetDate_);
    row->addStretch(1);
    return resetLine_;
}

QWidget* UsageView::summaryCards() {
    auto* cards = new QWidget(this);
    auto* row = new QHBoxLayout(cards);
    row->setSpacing(12);
    row->setContentsMargins(0, 0, 0, 0);
    // refresh addresses the cards by index, so this order of total, input, output and cost must
    // match cards_[0] to cards_[3] there.
    const QList<std::pair<QString, QColor>> kinds = {{QStringLiteral("Total Tokens"), SystemColor::cyan},
                                                     {QStringLiteral("Input"), SystemColor::blue},
                                                     {QStringLiteral("Output"), SystemColor::green},
                                                     {QStringLiteral("Est. Cost"), SystemColor::orange}};
    for (const auto& [title, color] : kinds) {
        auto* card = new StatCard(title, color, cards);
        cards_.append(card);
        row->addWidget(card, 1);
    }
    return cards;
}

// The rows layout is created without a parent and comes to be owned through the column it is added
// to. Its address goes out through rows, so the caller can fill it later.
QWidget* UsageView::section(const QString& title, QVBoxLayout** rows) {
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("section-") + title);
    auto* column = new QVBoxLayout(box);
    column->setSpacing(12);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(sectionTitle(title, box));
    *rows = new QVBoxLayout;
    (*rows)->setSpacing(12);
    column->addLayout(*rows);
    return box;
}

QWidget* UsageView::dailyUsageChart() {
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setSpacing(12);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(sectionTitle(QStringLiteral("DAILY USAGE (LAST 30 DAYS)"), box));
    chart_ = new DailyUsageChart(box);
    chart_->setObjectName(QStringLiteral("dailyChart"));
    column->addWidget(chart_);
    return box;
}

QWidget* UsageView::pricingSection() {
    // Reuses section, so the pricing rows layout lands in pricingRows_.
    pricingSection_ = section(QStringLiteral("MODEL PRICING"), &pricingRows_);
    auto* note = TextKit::lineLabel(
        QStringLiteral("Set pricing per million tokens to estimate costs. Leave at 0 for unknown models."),
        TextKit::font(11), TextKit::Tone::tertiary, pricingSection_);
    note->setWordWrap(true);
    // Index 1 places the note between the section title at index 0 and the rows layout.
    static_cast<QVBoxLayout*>(pricingSection_->layout())->insertWidget(1, note);
    return pricingSection_;
}

QWidget* UsageView::legendAndClear() {
    auto* legend = new QWidget(this);
    auto* row = new QHBoxLayout(legend);
    row->setSpacing(16);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(legendItem(UsageBar::inputColor, QStringLiteral("Input"), legend));
    row->addWidget(legendItem(UsageBar::outputColor, QStringLiteral("Output"), legend));
    row->addStretch(1);
    auto* clear = new QPushButton(QStringLiteral("Clear Usage Data"), legend);
    clear->setObjectName(QStringLiteral("clearUsage"));
    clear->setFlat(true);
    clear->setCursor(Qt::PointingHandCursor);
    clear->setFont(TextKit::font(11));
    TextKit::setTextColor(clear, Color::withOpacity(SystemColor::red, 0.8));
    // At once and without asking; the prices stay.
    connect(clear, &QPushButton::clicked, this, [this] { usageTracker_->clearAll(); });
    row->addWidget(clear);
    return legend;
}

// refresh shows this block only when the record count is zero.
QWidget* UsageView::emptyState() {
    emptyState_ = new QWidget(this);
    emptyState_->setObjectName(QStringLiteral("emptyState"));
    auto* column = new QVBoxLayout(emptyState_);
    column->setSpacing(8);
    column->setContentsMargins(0, 40, 0, 40);
    column->addWidget(TextKit::lineLabel(QStringLiteral("No usage data yet"), TextKit::font(14, QFont::Medium),
                                         TextKit::Tone::secondary, emptyState_),
                      0, Qt::AlignHCenter);
    column->addWidget(
        TextKit::lineLabel(QStringLiteral("Token usage will appear here as you interact with characters."),
                           TextKit::font(12), TextKit::Tone::tertiary, emptyState_),
        0, Qt::AlignHCenter);
    return emptyState_;
}

void UsageView::refresh() {
    // The statistics are recomputed here and nowhere else. statsComputations_ counts these runs,
    // so a caller can check how many times they happened.
    stats_ = usageTracker_->computeStats();
    ++statsComputations_;
    const QList<UsageRecord>& records = usageTracker_->records();
    resetLine_->setVisible(!records.isEmpty());
    // min_element compares timestamps, so it finds the earliest record whatever the list's order.
    // Its local date, in the locale's long format, becomes the reset date.
    if (!records.isEmpty()) {
        const auto oldest =
            std::min_element(records.cbegin(), records.cend(),
                             [](const UsageRecord& a, const UsageRecord& b) { return a.timestamp < b.timestamp; });
        resetDate_->setText(QLocale().toString(oldest->timestamp.toLocalTime().date(), QLocale::LongFormat));
    }
    // Card indices follow the order set in summaryCards.
    cards_[0]->setValue(formatNumber(stats_.totalTokens), QStringLiteral("%1 API calls").arg(stats_.recordCount));
    cards_[1]->setValue(formatNumber(stats_.totalInputTokens), QStringLiteral("prompt tokens"));
    cards_[2]->setValue(formatNumber(stats_.totalOutputTokens), QStringLiteral("completion tokens"));
    cards_[3]->setValue(QString::asprintf("$%.2f", stats_.totalEstimatedCost),
                        QStringLiteral("based on model pricing"));
    showCharacters();
    showModels();
    // showDays also restarts the midnight timer from the current time.
    showDays();
    showPricing();
    emptyState_->setVisible(stats_.recordCount == 0);
}

// The chart ends with today while the tab stays open past midnight: it moves
// on at the next local midnight, counted through suspend, and is checked
// again whenever the tab comes back into view.
void UsageView::showDays() {
    // Example: at 23:59:30 local time, the timer is set to 30000 ms; at 00:00:00 it is set to a
    // full day.
    const QDateTime now = now_();
    chartToday_ = now.date();
    chart_->setDays(buildLast30Days(stats_, chartToday_));
    midnight_->start(std::chrono::milliseconds(now.msecsTo(QDateTime(chartToday_.addDays(1), QTime(0, 0)))));
}

void UsageView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Days are rebuilt only if the date has moved since the chart was last built, for example when
    // the view was hidden before midnight and is shown after it.
    if (now_().date() != chartToday_)
        showDays();
}

void UsageView::showCharacters() {
    // Rows are rebuilt from scratch on every refresh. After sorting, the first row has the largest
    // total, and it scales every bar, so that row's bar fills its width.
    clearRows(characterRows_);
    const QList<CharacterUsageStats> rows = characterRows(stats_);
    // A section with no rows is hidden, title included.
    characterSection_->setVisible(!rows.isEmpty());
    for (const CharacterUsageStats& character : rows) {
        auto* line = new QWidget(characterSection_);
        line->setObjectName(QStringLiteral("characterRow"));
        QHBoxLayout* row = rowLayout(line, 12);
        row->addWidget(
            oneLine(character.characterName, TextKit::font(12, QFont::Medium), TextKit::Tone::primary, 80, line));
        auto* bar = new UsageBar(16, line);
        bar->setTokens(character.inputTokens, character.outputTokens, rows.first().totalTokens);
        row->addWidget(bar, 1);
        auto* total = oneLine(formatNumber(character.totalTokens), TextKit::monospaceFont(11), TextKit::Tone::secondary,
                              60, line);
        total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(total);
        characterRows_->addWidget(line);
    }
}

void UsageView::showModels() {
    clearRows(modelRows_);
    const QList<ModelUsageStats> rows = modelRows(stats_);
    modelSection_->setVisible(!rows.isEmpty());
    for (const ModelUsageStats& model : rows) {
        auto* line = new QWidget(modelSection_);
        line->setObjectName(QStringLiteral("modelRow"));
        // The names column stacks model over provider, each elided to 180 pixels.
        QHBoxLayout* row = rowLayout(line, 8);
        auto* names = new QVBoxLayout;
        names->setSpacing(1);
        names->addWidget(oneLine(model.model, TextKit::font(11, QFont::Medium), TextKit::Tone::primary, 180, line));
        names->addWidget(oneLine(model.provider, TextKit::font(9), TextKit::Tone::tertiary, 180, line));
        row->addLayout(names);
        auto* bar = new UsageBar(14, line);
        // As with characters, the first and largest model's total is the scale for every bar.
        bar->setTokens(model.inputTokens, model.outputTokens, rows.first().totalTokens);
        row->addWidget(bar, 1);
        auto* figures = new QVBoxLayout;
        figures->setSpacing(1);
        auto* total =
            oneLine(formatNumber(model.totalTokens), TextKit::monospaceFont(10), TextKit::Tone::secondary, 60, line);
        total->setAlignment(Qt::AlignRight);
        figures->addWidget(total);
        // The cost line appears only for a positive estimate, with three decimals, against the two
        // on the summary card. Models priced at zero show only their token total.
        if (model.estimatedCost > 0) {
            auto* cost = oneLine(QString::asprintf("$%.3f", model.estimatedCost), TextKit::monospaceFont(9),
                                 TextKit::Tone::primary, 60, line);
            cost->setObjectName(QStringLiteral("cost"));
            cost->setAlignment(Qt::AlignRight);
            TextKit::setTextColor(cost, SystemColor::orange);
            figures->addWidget(cost);
        }
        row->addLayout(figures);
        modelRows_->addWidget(line);
    }
}

// A model without an entry costs nothing.
ModelPricing UsageView::priceOf(const QString& model) const {
    const auto found = usageTracker_->modelPricing().find(model);
    return found == usageTracker_->modelPricing().end() ? ModelPricing{} : found->second;
}

// Rows are rebuilt only when the models change, so a field being edited
// keeps its place and focus while the prices it commits come back.
void UsageView::showPricing() {
    // The pricing section lists only models that have usage, in the map's key order.
    pricingSection_->setVisible(!stats_.perModel.empty());
    QStringList models;
    for (const auto& [model, stats] : stats_.perModel)
        models.append(model);
    // QMap returns its keys sorted, and perModel is a std::map keyed by the same strings, so the
    // two lists are equal exactly when the same models are present. In that case the existing
    // fields are kept.
    if (models != priceFields_.keys()) {
        clearRows(pricingRows_);
        priceFields_.clear();
        for (const QString& model : models) {
            auto* line = new QWidget(pricingSection_);
            line->setObjectName(QStringLiteral("priceRow-") + model);
            QHBoxLayout* row = rowLayout(line, 8);
            auto* name = TextKit::lineLabel(model, TextKit::font(11, QFont::Medium), TextKit::Tone::primary, line);
            name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            row->addWidget(name, 1);
            auto* input = new PriceField(line);
            input->setObjectName(QStringLiteral("inputPrice"));
            auto* output = new PriceField(line);
            output->setObjectName(QStringLiteral("outputPrice"));
            row->addWidget(
                TextKit::lineLabel(QStringLiteral("In:"), TextKit::font(10), TextKit::Tone::secondary, line));
            row->addWidget(input);
            row->addWidget(
                TextKit::lineLabel(QStringLiteral("Out:"), TextKit::font(10), TextKit::Tone::secondary, line));
            row->addWidget(output);
            // Each field commits only its own side. The other side is read from the tracker at
            // commit time, so committing an input price keeps the current output price.
            connect(input, &PriceField::priceCommitted, this, [this, model](double price) {
                usageTracker_->setPricing(model, price, priceOf(model).outputPerMillion);
            });
            connect(output, &PriceField::priceCommitted, this, [this, model](double price) {
                usageTracker_->setPricing(model, priceOf(model).inputPerMillion, price);
            });
            priceFields_.insert(model, {input, output});
            pricingRows_->addWidget(line);
        }
    }
    // This runs on every refresh, rebuilt or not. showPrice skips a field that has focus or holds
    // rejected text, so only idle fields take the tracker's current prices.
    for (const auto& [model, fields] : priceFields_.asKeyValueRange()) {
        const ModelPricing price = priceOf(model);
        fields.first->showPrice(price.inputPerMillion);
        fields.second->showPrice(price.outputPerMillion);
    }
}

#include "moc_usage_view.cpp"
