// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/core/LayoutReader.h"

#include "forms/core/Exceptions.h"
#include "forms/core/TForm.h"

#include <QFileInfo>

// Only the file-name part is kept for messages: "/a/b/Main.lfm" gives "Main.lfm".
LayoutReader::LayoutReader(QString fileName, const QString& text)
    : fileName_(QFileInfo(fileName).fileName()), text_(text) {}

// Messages read like "Main.lfm:12: bad set", with the line where reading stands.
void LayoutReader::fail(const QString& what) const {
    throw ELayoutError(QStringLiteral("%1:%2: %3").arg(fileName_).arg(line_).arg(what));
}

// At the end of the text this gives a null character, which matches none of the punctuation the
// callers test for.
QChar LayoutReader::peek() const {
    return pos_ < text_.size() ? text_[pos_] : QChar();
}

void LayoutReader::skipBlanks() {
    while (pos_ < text_.size()) {
        const QChar c = text_[pos_];
        if (c == QLatin1Char('\n')) ++line_;
        // "#" starts a comment only in the first column, so elsewhere it stays a character code.
        // The comment's newline is left for the next turn of the loop, which counts it.
        if (c == QLatin1Char('#') && (pos_ == 0 || text_[pos_ - 1] == QLatin1Char('\n'))) {
            while (pos_ < text_.size() && text_[pos_] != QLatin1Char('\n'))
                ++pos_; // comment line
            continue;
        }
        if (!c.isSpace()) break;
        ++pos_;
    }
}

bool LayoutReader::atEnd() {
    skipBlanks();
    return pos_ >= text_.size();
}

// A name: letters, digits, "_" and "." (for Font.Name and the like).
QString LayoutReader::readWord() {
    // Gives an empty word when the next character is no word character. Each caller treats that as
    // an error.
    skipBlanks();
    const int start = pos_;
    while (pos_ < text_.size() &&
           (text_[pos_].isLetterOrNumber() || text_[pos_] == QLatin1Char('_') ||
            text_[pos_] == QLatin1Char('.')))
        ++pos_;
    return text_.mid(start, pos_ - start);
}

// 'text' with '' for a quote; #nnn for a character by code; pieces joined by +.
QString LayoutReader::readString() {
    QString out;
    for (;;) {
        skipBlanks();
        if (peek() == QLatin1Char('\'')) {
            ++pos_;
            for (;;) {
                // A newline or the end of the text inside quotes fails, so a text never spans
                // lines. A doubled quote gives one: 'it''s' reads as it's.
                if (pos_ >= text_.size() || text_[pos_] == QLatin1Char('\n'))
                    fail("unterminated text");
                if (text_[pos_] == QLatin1Char('\'')) {
                    if (pos_ + 1 < text_.size() && text_[pos_ + 1] == QLatin1Char('\'')) {
                        out += QLatin1Char('\'');
                        pos_ += 2;
                        continue;
                    }
                    ++pos_;
                    break;
                }
                out += text_[pos_++];
            }
        } else if (peek() == QLatin1Char('#')) {
            ++pos_;
            const int start = pos_;
            // Only decimal codes are read: #65 gives "A". A "#" with no digits fails in toUInt.
            while (pos_ < text_.size() && text_[pos_].isDigit())
                ++pos_;
            bool ok = false;
            const uint code = text_.mid(start, pos_ - start).toUInt(&ok);
            if (!ok || code > 0x10FFFF) fail("bad character code");
            // A code above 0xFFFF becomes two UTF-16 units.
            out += QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
        } else {
            break;
        }
        skipBlanks();
        // A piece is joined when the next character is "+", a quote or "#". So 'ab' + #33 and
        // 'ab'#33 both give "ab!".
        if (peek() != QLatin1Char('+') && peek() != QLatin1Char('\'') && peek() != QLatin1Char('#'))
            break;
        if (peek() == QLatin1Char('+')) ++pos_;
    }
    return out;
}

LayoutValue LayoutReader::readValue() {
    skipBlanks();
    LayoutValue v;
    const QChar c = peek();
    // The value's kind is chosen by its first character.
    if (c == QLatin1Char('\'') || c == QLatin1Char('#')) {
        v.kind = LayoutValue::Kind::String;
        v.text = readString();
    } else if (c == QLatin1Char('[')) {
        v.kind = LayoutValue::Kind::Set;
        ++pos_;
        for (;;) {
            skipBlanks();
            if (peek() == QLatin1Char(']')) {
                ++pos_;
                break;
            }
            // Items are words, and the comma between them may be left out: [akLeft, akTop] gives
            // two items, and [] gives none. Running out of text inside the brackets fails here
            // too.
            const QString item = readWord();
            if (item.isEmpty()) fail("bad set");
            v.items << item;
            skipBlanks();
            if (peek() == QLatin1Char(',')) ++pos_;
        }
    } else if (c == QLatin1Char('-') || c == QLatin1Char('$') || c.isDigit()) {
        v.kind = LayoutValue::Kind::Integer;
        const int start = pos_;
        ++pos_;
        // Letters are taken along with digits, so "12px" is read whole and then rejected. "$FF" is
        // hex and gives 255.
        while (pos_ < text_.size() && text_[pos_].isLetterOrNumber())
            ++pos_;
        QString number = text_.mid(start, pos_ - start);
        bool ok = false;
        if (number.startsWith(QLatin1Char('$')))
            v.integer = number.mid(1).toLongLong(&ok, 16);
        else
            v.integer = number.toLongLong(&ok, 10);
        if (!ok) fail(QStringLiteral("bad number '%1'").arg(number));
    } else {
        v.kind = LayoutValue::Kind::Identifier;
        v.text = readWord();
        if (v.text.isEmpty()) fail("missing value");
    }
    return v;
}

void LayoutReader::readProperty(TComponent& component, const QString& name) {
    skipBlanks();
    if (peek() != QLatin1Char('=')) fail(QStringLiteral("'=' expected after '%1'").arg(name));
    ++pos_;
    // The value may run over several lines (pieces joined by "+"). Errors point at the property's
    // first line, and the line count then goes on from where the value ended.
    const int line = line_;
    const LayoutValue value = readValue();
    const int after = line_;
    line_ = line; // report errors at the property's own line
    try {
        // Names starting with "On" are events. Their value must be a handler name; Ident() throws
        // for any other kind, which the catch below reports.
        if (name.startsWith(QLatin1String("On"))) {
            const auto handler = handlers_->find(value.Ident());
            if (handler == handlers_->end())
                fail(QStringLiteral("%1: unknown handler '%2'").arg(component.Name, value.text));
            if (!component.SetEvent(name, *handler))
                fail(QStringLiteral("%1: unknown event '%2'").arg(component.Name, name));
        } else if (!component.SetProperty(name, value)) {
            fail(QStringLiteral("%1: unknown property '%2'").arg(component.Name, name));
        }
    } catch (const ELayoutValueError& e) {
        // Gives messages like "Main.lfm:7: Button1.Caption: expected a quoted text".
        fail(QStringLiteral("%1.%2: %3").arg(component.Name, name, e.reason));
    }
    line_ = after;
}

void LayoutReader::readObject(TForm& form, TComponent* parent, bool top) {
    const QString keyword = readWord();
    if (keyword != QLatin1String("object")) fail(QStringLiteral("'object' expected"));
    const QString name = readWord();
    skipBlanks();
    if (name.isEmpty() || peek() != QLatin1Char(':')) fail("'Name: TClass' expected");
    ++pos_;
    const QString className = readWord();

    TComponent* component = nullptr;
    // The outer object must be of the form's own class and fills the form itself. Every inner
    // object is created with the form as its owner.
    if (top) {
        if (className != form.ClassName())
            fail(QStringLiteral("unknown class '%1' (expected %2)")
                     .arg(className, form.ClassName()));
        component = &form;
    } else {
        component = CreateComponent(className, &form);
        if (!component) fail(QStringLiteral("%1: unknown class '%2'").arg(name, className));
        // The list keeps the order of the text, parents before their children, for Loaded.
        created_.push_back(component);
    }
    component->Name = name;
    if (!top) {
        const auto member = members_->find(name);
        // A name with no form member is accepted. A member's setter returns false when the
        // component is of another class.
        if (member != members_->end() && !(*member)(component))
            fail(QStringLiteral("%1: member of another class than '%2'").arg(name, className));
        if (!parent->InsertChild(component))
            fail(QStringLiteral("%1: '%2' cannot hold a %3").arg(name, parent->Name, className));
    }

    for (;;) {
        if (atEnd()) fail(QStringLiteral("%1: 'end' missing").arg(name));
        const int save = pos_, saveLine = line_;
        const QString word = readWord();
        if (word == QLatin1String("end")) break;
        if (word == QLatin1String("object")) {
            // Rewinds so that the nested call reads "object" itself.
            pos_ = save, line_ = saveLine;
            readObject(form, component, false);
        } else if (word.isEmpty()) {
            // An empty word means punctuation stood where a name was expected.
            fail(QStringLiteral("unexpected '%1'").arg(peek()));
        } else {
            readProperty(*component, word);
        }
    }
}

void LayoutReader::ReadInto(TForm& form,
                            const QHash<QString, std::function<bool(TComponent*)>>& members,
                            const QHash<QString, TNotifyEvent>& handlers) {
    // The tables are used only while this call runs.
    members_ = &members;
    handlers_ = &handlers;
    readObject(form, nullptr, true);
    // After the outer "end" only blanks and comments may follow.
    if (!atEnd()) fail("text after the final 'end'");
    try {
        // Loaded runs for each created component only after the whole text is read. Its errors get
        // the file name and the line reached at the end.
        for (TComponent* c : created_)
            c->Loaded();
    } catch (const ELayoutValueError& e) {
        fail(e.reason);
    }
    line_ = 0;
    // The form's own Loaded runs last, after all its components, and outside the catch.
    static_cast<TComponent&>(form).Loaded();
}
