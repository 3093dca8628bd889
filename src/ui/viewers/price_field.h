#pragma once

#include <QLineEdit>
#include <QLocale>

#include <optional>

// A price in US dollars per million tokens, shown with two decimals in the
// user's locale. A committed edit that is a finite number of at least 0 is
// announced; anything else leaves the price and marks the field.
class PriceField : public QLineEdit {
    Q_OBJECT
public:
    static std::optional<double> parsePrice(const QString& text, const QLocale& locale = QLocale());

    explicit PriceField(QWidget* parent = nullptr);

    // Shows a price unless the user is editing or the field holds rejected text.
    void showPrice(double price);
    bool isMarked() const { return marked_; }

signals:
    void priceCommitted(double price);

private:
    void commit();
    void setMarked(bool marked);

    bool marked_ = false;
};
