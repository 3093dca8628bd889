/*
 * Counts, cuts and splits text by grapheme clusters, all through walkClusters. walkClusters hands
 * the start and end of each cluster from QTextBoundaryFinder to a callback. The line helpers split
 * at any of the three line-break forms.
 */
#include "core/text.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

namespace {

// Visits cluster boundaries after the start until `visit` returns false;
// returns the last boundary visited.
template <typename Visit>
qsizetype walkClusters(const QString& text, Visit visit) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    // toNextBoundary returns -1 past the last boundary, which ends the loop; for an empty text
    // that happens at once.
    for (qsizetype end = finder.toNextBoundary(); end > 0; end = finder.toNextBoundary()) {
        if (!visit(start, end))
            return start;
        start = end;
    }
    return start;
}

}  // namespace

qsizetype graphemeCount(const QString& text) {
    qsizetype count = 0;
    walkClusters(text, [&](qsizetype, qsizetype) {
        ++count;
        return true;
    });
    return count;
}

QString leftGraphemes(const QString& text, qsizetype count) {
    qsizetype taken = 0;
    // The callback refuses the cluster after the count-th one, so walkClusters returns that
    // cluster's start. For example, "abc" with count 2 stops at the third cluster and cuts at 2,
    // giving "ab"; a count of 0 gives an empty string.
    const qsizetype end = walkClusters(text, [&](qsizetype, qsizetype) { return taken++ < count; });
    return text.left(end);
}

QStringList graphemeClusters(const QString& text) {
    QStringList clusters;
    walkClusters(text, [&](qsizetype start, qsizetype end) {
        clusters.append(text.mid(start, end - start));
        return true;
    });
    return clusters;
}

QStringList textLines(const QString& text) {
    // CR LF is tried before the lone CR, so it counts as one break rather than two with an empty
    // line between.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    return text.split(lineBreak);
}

QString withLineSeparators(const QString& text) {
    return textLines(text).join(QChar(QChar::LineSeparator));
}
