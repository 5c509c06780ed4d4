// SPDX-License-Identifier: Apache-2.0
#include "suite/ui/DBGrid.h"

#include "suite/ui/DataSetModel.h"
#include "suite/data/DataSource.h"
#include "suite/ui/Escala.h"

#include <QEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

#include <algorithm>

namespace {

// Measuring and painting share these flags, so FitHeight reserves room for the same lines that
// paintSection draws.
constexpr int TextFlags = Qt::AlignCenter | Qt::TextWordWrap;

// The horizontal space a cell or a title leaves to its text on each side.
int TextMargin(const QWidget* w)
{
    return w->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, w) + 1;
}

// Titles wrap between words, so the widest word is the least width that keeps a title whole; an
// empty text gives 0.
int WidestWord(const QFontMetrics& fm, const QString& text)
{
    int widest = 0;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        widest = std::max(widest, fm.horizontalAdvance(word));
    return widest;
}

// Column titles wrapped over several lines instead of cut: the header is as tall as the title
// that needs most lines at the columns' current widths.
class TTitles : public QHeaderView {
public:
    explicit TTitles(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
    {
        setSectionResizeMode(QHeaderView::Interactive);
        setHighlightSections(false);
        // A narrower column can need more title lines, so each width change measures the height
        // again.
        connect(this, &QHeaderView::sectionResized, this, [this] { FitHeight(); });
    }

    QString Title(int logical) const
    {
        return model() ? model()->headerData(logical, Qt::Horizontal).toString() : QString();
    }

    // The width matches what paintSection leaves inside its margins, at least 1 for very narrow
    // sections; the height of 10000 lets wrapped text be measured without a practical limit.
    QRect TextRect(int logical) const
    {
        const int m = TextMargin(this);
        return QRect(0, 0, std::max(1, sectionSize(logical) - 2 * m), 10000);
    }

    // A title is cut in two cases: one word is wider than the section, which wrapping cannot mend,
    // or the wrapped lines are taller than the header.
    bool IsCut(int logical) const
    {
        const QString title = Title(logical);
        const QFontMetrics fm = fontMetrics();
        const QRect needed = fm.boundingRect(TextRect(logical), TextFlags, title);
        return WidestWord(fm, title) > TextRect(logical).width() || needed.height() > height() - 4;
    }

    void FitHeight()
    {
        // One line is the minimum, so the header keeps its height with no columns or with blank
        // titles.
        int text = fontMetrics().height();
        const QFontMetrics fm = fontMetrics();
        for (int i = 0; i < count(); ++i)
            if (!isSectionHidden(i))
                text = std::max(text, fm.boundingRect(TextRect(i), TextFlags, Title(i)).height());
        // With 28 pixels of text and a margin of 3, the header is 28 + 2 * (3 + 2) = 38 pixels
        // tall.
        setFixedHeight(text + 2 * (TextMargin(this) + 2));
    }

protected:
    void changeEvent(QEvent* e) override
    {
        QHeaderView::changeEvent(e);
        if (e->type() == QEvent::FontChange)
            FitHeight();
    }

    void paintSection(QPainter* painter, const QRect& rect, int logical) const override
    {
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        initStyleOptionForIndex(&opt, logical);
        opt.rect = rect;
        const QString title = opt.text;
        // The style draws the section without its text; the title is then drawn wrapped on top.
        opt.text.clear();
        style()->drawControl(QStyle::CE_Header, &opt, painter, this);
        const int m = TextMargin(this);
        painter->save();
        painter->setClipRect(rect);
        painter->setPen(palette().color(QPalette::ButtonText));
        painter->drawText(rect.adjusted(m, 0, -m, 0), TextFlags, title);
        painter->restore();
    }

    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(e);
            const int logical = logicalIndexAt(help->pos());
            if (logical >= 0 && IsCut(logical))
                QToolTip::showText(help->globalPos(), Title(logical), this);
            else
                QToolTip::hideText();
            return true;
        }
        return QHeaderView::event(e);
    }
};

// The cast holds because the constructor installs a TTitles; replacing the horizontal header with
// another class would break it.
TTitles* TitlesOf(const QTableView* view)
{
    return static_cast<TTitles*>(view->horizontalHeader());
}

} // namespace

TDBGrid::TDBGrid(QWidget* parent) : QTableView(parent), model_(new TDataSetModel(this))
{
    setHorizontalHeader(new TTitles(this));
    setModel(model_);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(false);
    QHeaderView* rows = verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    // Keeps the style's own minimum out of the way, so ApplyRowHeight alone decides the height.
    rows->setMinimumSectionSize(1);
    ApplyRowHeight();
    // A reset can change columns and titles, so the widths are worked out again after each one.
    connect(model_, &QAbstractItemModel::modelReset, this, &TDBGrid::ApplyWidths);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int logical, int, int size) {
                // The stretched last column follows the window, not the user.
                QHeaderView* header = horizontalHeader();
                // Widths set by ApplyWidths must not be recorded as the user's, or they would
                // override the description from then on.
                if (applying_ || logical < 0
                    || (header->stretchLastSection() && logical == header->count() - 1))
                    return;
                // New entries are 0, meaning no user width: dragging column 2 first gives {0, 0,
                // size}.
                if (userWidths_.size() <= logical)
                    userWidths_.resize(logical + 1);
                userWidths_[logical] = size;
            });
}

// An entry below a column's minimum stays in the list as given, but ApplyWidths shows the column
// wider.
void TDBGrid::SetAnchosUsuario(const QVector<int>& anchos)
{
    userWidths_ = anchos;
    ApplyWidths();
}

void TDBGrid::SetDataSource(TDataSource* dataSource)
{
    if (dataSource_)
        disconnect(dataSource_, nullptr, this, nullptr);
    dataSource_ = dataSource;
    if (dataSource)
        connect(dataSource, &TDataSource::DataSetChanged, this, &TDBGrid::DataSetChanged);
    DataSetChanged();
}

void TDBGrid::SetColumns(const QVector<TColumn>& columns)
{
    // Stored before SetFieldNames, whose model reset runs ApplyWidths, and that reads columns_.
    columns_ = columns;
    QStringList names;
    QStringList formats;
    for (const TColumn& column : columns) {
        names << column.FieldName;
        formats << column.DisplayFormat;
    }
    model_->SetFieldNames(names, formats);
}

void TDBGrid::DataSetChanged()
{
    model_->SetDataSet(dataSource_ ? dataSource_->DataSet() : nullptr);
}

// The user's width wins over the description's, and the minimum for title and sample wins over
// both. At 120 dpi a Width of 80 becomes 100; if the longest title word needs 118 with its margins
// the column gets 118, and a user width of 150 gives 150.
void TDBGrid::ApplyWidths()
{
    TTitles* titles = TitlesOf(this);
    const double factor = Escala::Factor(this);
    const int standard = titles->defaultSectionSize();
    const QFontMetrics fm = titles->fontMetrics();
    const int margins = 2 * TextMargin(titles);
    const QFontMetrics cells = fontMetrics();
    const int cellMargins = 2 * TextMargin(this);
    applying_ = true;
    for (int i = 0; i < model_->columnCount(); ++i) {
        const int width = i < columns_.size() ? columns_[i].Width : -1;
        const QString sample = i < columns_.size() ? columns_[i].Sample : QString();
        int wanted = width >= 0 ? Escala::Px(width, factor) : standard;
        if (i < userWidths_.size() && userWidths_[i] > 0)
            wanted = userWidths_[i];
        // The grid line and the style's rounding take a pixel or two: one blank of slack.
        const int least = std::max(WidestWord(fm, titles->Title(i)) + margins,
                                   sample.isEmpty() ? 0
                                                    : cells.horizontalAdvance(sample + QLatin1Char(' '))
                                                          + cellMargins);
        setColumnWidth(i, std::max(wanted, least));
    }
    applying_ = false;
    // Needed even when no width changed, since then no sectionResized arrives and the titles may
    // be new.
    titles->FitHeight();
}

void TDBGrid::ApplyRowHeight()
{
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
}

void TDBGrid::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        ApplyRowHeight();
        ApplyWidths();
    }
}

QString TDBGrid::CutText(const QModelIndex& index) const
{
    if (!index.isValid())
        return {};
    const QString text = model_->data(index, Qt::DisplayRole).toString();
    // Measured as ApplyWidths measures a sample but without the extra blank, so a column at least
    // as wide as its sample does not report that sample as cut.
    const int needed = fontMetrics().horizontalAdvance(text) + 2 * TextMargin(this);
    return needed > visualRect(index).width() ? text : QString();
}

bool TDBGrid::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        const QString text = CutText(index);
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, viewport(), visualRect(index));
        // Handled here in both cases, so the base class shows no tool tip of its own.
        return true;
    }
    return QTableView::viewportEvent(event);
}
