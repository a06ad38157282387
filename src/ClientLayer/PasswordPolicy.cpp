#include "ClientLayer/PasswordPolicy.h"

#include <QRegularExpression>

namespace {

// Both rules must cover the whole text: a bare "$" would also accept a password followed by a line
// feed, so the patterns are anchored at the very end as well.
const QRegularExpression& NormalRule() {
    static const QRegularExpression Rule(QRegularExpression::anchoredPattern(
        QStringLiteral(R"re(^(?=.*[0-9])(?=.*[a-z])(?=.*[A-Z])[0-9a-zA-Z!@#$%={};:\(-\/\[-\_]{8,15}$)re")));
    return Rule;
}

const QRegularExpression& StrictRule() {
    static const QRegularExpression Rule(QRegularExpression::anchoredPattern(QStringLiteral(
        R"re(^(?=.*[a-z])(?=.*[A-Z])(?=.*[0-9])(?=.*[\!@#$%\={};:()\-/\[_\]\\])[A-Za-z0-9\!@#$%\={};:()\-/\[_\]\\]{10,20}$)re")));
    return Rule;
}

} // namespace

bool CheckPasswordPolicy(const QString& Password, bool Strict) {
    const QRegularExpression& Rule = Strict ? StrictRule() : NormalRule();
    return Rule.match(Password).hasMatch();
}
