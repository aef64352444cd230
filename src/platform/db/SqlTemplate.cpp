/*
 * Splits SQL into literal text and numbered parameter slots in one left-to-right scan, then joins
 * the pieces again with a dialect's placeholders. parse() collects literal text until a parameter
 * interrupts it, and render() only walks the finished pieces, so one parsed template serves both
 * dialects.
 */
#include "SqlTemplate.h"

namespace kestu::db {

namespace {

bool isNameChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#';
}

} // namespace

SqlTemplate SqlTemplate::parse(const QString& sql) {
    SqlTemplate t;
    QString literal;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    auto flushLiteral = [&] {
        if (!literal.isEmpty()) {
            t.m_pieces.push_back({literal, -1});
            literal.clear();
        }
    };
    while (i < n) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') {
            // Quoted text or identifier; a doubled quote stays inside.
            const qsizetype start = i++;
            while (i < n) {
                if (sql[i] == c) {
                    // Skipping both quotes keeps 'it''s :x' one literal, so :x in it is no
                    // parameter. An unclosed quote runs to the end of the text.
                    if (i + 1 < n && sql[i + 1] == c) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            literal += QStringView(sql).mid(start, i - start);
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            const qsizetype start = i;
            while (i < n && sql[i] != u'\n')
                ++i;
            literal += QStringView(sql).mid(start, i - start);
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype start = i;
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            literal += QStringView(sql).mid(start, i - start);
        } else if (c == u':' && i + 1 < n && sql[i + 1] == u':') {
            literal += QStringLiteral("::");
            i += 2;
        } else if (c == u':' && i + 1 < n && isNameChar(sql[i + 1])) {
            qsizetype j = i + 1;
            while (j < n && isNameChar(sql[j]))
                ++j;
            const QString name = sql.mid(i + 1, j - i - 1);
            int slot = -1;
            // Reuses the slot of a name already seen: ":ID, :id, :N" gives slots 0, 0, 1 and the
            // names ID and N.
            for (int k = 0; k < t.m_names.size(); ++k) {
                if (t.m_names[k].compare(name, Qt::CaseInsensitive) == 0) {
                    slot = k;
                    break;
                }
            }
            if (slot < 0) {
                slot = int(t.m_names.size());
                t.m_names.append(name);
            }
            flushLiteral();
            t.m_pieces.push_back({QString(), slot});
            i = j;
        } else {
            literal += c;
            ++i;
        }
    }
    flushLiteral();
    return t;
}

QString SqlTemplate::render(Dialect dialect) const {
    QString out;
    const QChar mark = dialect == Dialect::Sqlite ? u'?' : u'$';
    for (const Piece& p : m_pieces) {
        if (p.slot < 0)
            out += p.text;
        else
            out += mark + QString::number(p.slot + 1);
    }
    return out;
}

} // namespace kestu::db
