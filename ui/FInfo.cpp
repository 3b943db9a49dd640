#include "FInfo.h"

#include "DesignFont.h"

#include <algorithm>

#include <QFrame>
#include <QGuiApplication>
#include <QWindow>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <qdrawutil.h>

namespace {

// A panel edged by a lowered outer and a raised inner bevel, one pixel each.
class BevelPanel : public QFrame {
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QRect outer = rect();
        qDrawShadePanel(&painter, outer, palette(), true, 1);
        qDrawShadePanel(&painter, outer.adjusted(1, 1, -1, -1), palette(), false, 1);
    }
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
    Q_INIT_RESOURCE(about);
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("Info"));
    setFont(quorvel::DesignFont());
    setFixedSize(298, 213);

    auto* panel = new BevelPanel(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setGeometry(8, 8, 281, 161);

    auto* icon = new QLabel(panel);
    icon->setObjectName(QStringLiteral("ProgramIcon"));
    icon->setGeometry(8, 8, 65, 57);
    icon->setScaledContents(true);
    icon->setPixmap(QPixmap(QStringLiteral(":/about.xpm")));

    AddLabel(panel, "ProductName", QStringLiteral("Quorvel"), 88, 16);
    AddLabel(panel, "Version", QStringLiteral("Version 1.0"), 88, 40);
    QLabel* comments = AddLabel(panel, "Comments", QStringLiteral("Kommentare:"), 8, 104);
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

int TAboutBox::ShowModal() {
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
    return exec() == QDialog::Accepted ? 1 : 2;
}

void TAboutBox::keyPressEvent(QKeyEvent* event) {
    // There is no cancel button, so Esc does nothing.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
