// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "FInfo.h"

#include "Accessibility.h"
#include "DesignFont.h"
#include "ScreenFit.h"

#include <algorithm>

#include <QEvent>
#include <QFrame>
#include <QImage>
#include <QGuiApplication>
#include <QWindow>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <qdrawutil.h>

// Resources of a static library are only linked in when asked for by name,
// and the name is looked up outside every namespace.
static void InitAboutResources() { Q_INIT_RESOURCE(about); }

namespace quorvel {

namespace {

// A panel edged by a lowered outer and a raised inner bevel, one pixel each.
// To assistive tools it is a pane that holds the texts, not a control.
class BevelPanel : public quorvel::AccessibleFrame {
public:
    explicit BevelPanel(QWidget* parent) : AccessibleFrame(QAccessible::Pane, parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QRect outer = rect();
        qDrawShadePanel(&painter, outer, palette(), true, 1);
        qDrawShadePanel(&painter, outer.adjusted(1, 1, -1, -1), palette(), false, 1);
    }
};

// The picture, stretched to its place as the box was designed, with each
// of its pixels kept square-edged: at any scale of the screen a picture
// pixel becomes whole screen pixels, none blurred into its neighbours.
// The picture is read when the box is first shown, not at start-up.
class PixelPicture : public QLabel {
public:
    PixelPicture(const QString& file, QWidget* parent) : QLabel(parent), file_(file) {}

protected:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::Polish && pixmap().isNull()) setPixmap(QPixmap(file_));
        return QLabel::event(event);
    }
    void paintEvent(QPaintEvent* event) override {
        const QPixmap picture = pixmap();
        if (!hasScaledContents() || picture.isNull()) return QLabel::paintEvent(event);
        const QRect place = contentsRect();
        // Stretched once to the designed size, pixel by pixel; a screen of
        // twice the resolution then doubles each of those pixels.
        if (stretched_.size() != place.size())
            stretched_ = picture.toImage().scaled(place.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(place, stretched_);
    }

private:
    QString file_;
    QImage stretched_;
};

QLabel* AddLabel(QWidget* parent, const char* name, const QString& text, int left, int top) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->move(left, top);
    label->adjustSize();
    return label;
}

}  // namespace

TAboutBox::TAboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    InitAboutResources();
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("Info"));
    setFont(quorvel::DesignFont());
    setFixedSize(298, 213);

    auto* panel = new BevelPanel(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setGeometry(8, 8, 281, 161);

    auto* icon = new PixelPicture(QStringLiteral(":/about.xpm"), panel);
    icon->setObjectName(QStringLiteral("ProgramIcon"));
    icon->setGeometry(8, 8, 65, 57);
    icon->setScaledContents(true);

    QLabel* product = AddLabel(panel, "ProductName", QStringLiteral("Quorvel"), 88, 16);
    QLabel* version = AddLabel(panel, "Version", QStringLiteral("Version 1.0"), 88, 40);
    QLabel* comments = AddLabel(panel, "Comments", QStringLiteral("Kommentare:"), 8, 104);
    // A screen reader speaks a dialog's name and description when it opens,
    // but not texts that stand in a panel: the description holds them.
    setAccessibleDescription(QStringList{product->text(), version->text(), comments->text()}.join(QStringLiteral(", ")));
    icon->setAccessibleName(QStringLiteral("Fackel vor einem Kuppelbau"));
    // Word wrap never breaks inside a word: where the font makes the one
    // word wider than the label's 62 pixels, the label widens to show it.
    comments->setWordWrap(true);
    const int width = std::max(62, comments->fontMetrics().horizontalAdvance(comments->text()));
    comments->resize(width, comments->heightForWidth(width));

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setGeometry(111, 180, 75, 25);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    ok->setFocus();
}

ModalResult TAboutBox::ShowModal() {
    // Centred on the first showing only; afterwards the box opens where the
    // user left it.
    if (!placed_) {
        placed_ = true;
        const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
        QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
        const QRect area = screen->geometry();
        // The native window, made now, knows its frame where the platform
        // can tell before the first showing.
        winId();
        const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
        const QSize outer = size().grownBy(frame);
        move(std::max(area.left(), area.left() + (area.width() - outer.width()) / 2),
             std::max(area.top(), area.top() + (area.height() - outer.height()) / 2));
    }
    // Wherever it was left, it opens inside the screen's free area.
    quorvel::FitIntoScreen(this, false);
    return exec() == QDialog::Accepted ? ModalResult::OK : ModalResult::Cancel;
}

void TAboutBox::keyPressEvent(QKeyEvent* event) {
    // There is no cancel button, so Esc does nothing.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace quorvel
