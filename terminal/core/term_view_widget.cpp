// The terminal view widget.
#include "term_view_widget.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QTextCursor>

#include "term_view.h"

namespace {

QString shownText(std::string_view bytes) {
    QString s = QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    s.remove(QLatin1Char('\r'));  // the view's line ends are CR LF; the widget wants LF
    return s;
}

}  // namespace

TermViewWidget::TermViewWidget(TermView& view, QWidget* parent) : QPlainTextEdit(parent), view_(view) {
    setObjectName(QStringLiteral("id802"));
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setUndoRedoEnabled(false);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setFocusPolicy(Qt::StrongFocus);
    setWritableLook(false);
}

void TermViewWidget::requestUpdate() {
    if (updatePending_.exchange(true)) return;
    QMetaObject::invokeMethod(
        this, [this] { updateFromView(); }, Qt::QueuedConnection);
}

void TermViewWidget::updateFromView() {
    updatePending_ = false;
    const TermView::Snapshot snap = view_.snapshot();
    QScrollBar* bar = verticalScrollBar();
    if (snap.generation == shownGeneration_ && snap.appended >= shownAppended_ &&
        snap.appended - shownAppended_ <= snap.text.size()) {
        const std::size_t added = static_cast<std::size_t>(snap.appended - shownAppended_);
        if (added == 0) return;
        QTextCursor end(document());
        end.movePosition(QTextCursor::End);
        end.insertText(shownText(std::string_view(snap.text).substr(snap.text.size() - added)));
    } else {
        setPlainText(shownText(snap.text));
    }
    shownGeneration_ = snap.generation;
    shownAppended_ = snap.appended;
    bar->setValue(bar->maximum());  // the newest text in view
}

void TermViewWidget::setWritableLook(bool writable) {
    QPalette pal = palette();
    pal.setColor(QPalette::Base, writable ? QColor(Qt::white) : QColor(236, 234, 230));
    setPalette(pal);
}

unsigned char terminalCharCode(const QKeyEvent& e) {
    const int key = e.key();
    const Qt::KeyboardModifiers mods = e.modifiers();
    // Alt combinations belong to the menus; Shift+Tab types nothing.
    if (mods & Qt::AltModifier) return 0;
    if (key == Qt::Key_Backtab || (key == Qt::Key_Tab && (mods & Qt::ShiftModifier))) return 0;
    const bool ctrl = mods & Qt::ControlModifier;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) return 13;
    if (key == Qt::Key_Backspace) return 8;
    if (key == Qt::Key_Tab) return 9;
    if (key == Qt::Key_Escape) return 27;
    if (ctrl && key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<unsigned char>(key - Qt::Key_A + 1);
    const QString text = e.text();
    if (text.size() == 1) {
        const char16_t u = text.at(0).unicode();
        if (u >= 1 && u < 256 && u != 127) return static_cast<unsigned char>(u);  // Ctrl+[ gives 27
    }
    return 0;
}

bool TermViewWidget::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        // A key that types a character goes to the board, ahead of any shortcut of the window.
        if (terminalCharCode(*static_cast<QKeyEvent*>(event)) != 0) {
            event->accept();
            return true;
        }
    } else if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            // Tab is typed (sent as 9), Shift+Tab types nothing; neither moves the focus.
            if (!(key->modifiers() & Qt::AltModifier)) {
                keyPressEvent(key);
                event->accept();
                return true;
            }
        }
    }
    return QPlainTextEdit::event(event);
}

void TermViewWidget::keyPressEvent(QKeyEvent* event) {
    const unsigned char c = terminalCharCode(*event);
    if (c == 3) {
        // Ctrl+C sends nothing; it still copies a selection, as in any text window.
        copy();
        event->accept();
        return;
    }
    if (c != 0) {
        if (onTypedChar) onTypedChar(c);
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) {
        event->accept();  // Shift+Tab: nothing, and the focus stays
        return;
    }
    QPlainTextEdit::keyPressEvent(event);  // navigation keys
}
