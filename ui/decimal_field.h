#pragma once
// Runs the number filter on a line edit at every change of its text, whoever changed it.

#include <QObject>

#include <functional>
#include <string>

class QLineEdit;

class DecimalField : public QObject {
    Q_OBJECT

public:
    DecimalField(QLineEdit* edit, int decimals, int maxLength);

    // Called when a separator is typed into a field without decimals, before it is refused.
    void OnSeparatorRefused(std::function<void()> handler) { separatorRefused_ = std::move(handler); }
    void SetDecimals(int decimals, int maxLength);
    std::string Text() const;

private:
    void Changed();

    QLineEdit* edit_;
    int decimals_;
    int maxLength_;
    std::string previous_;
    int previousCaret_ = 0;
    bool busy_ = false;
    std::function<void()> separatorRefused_;
};
