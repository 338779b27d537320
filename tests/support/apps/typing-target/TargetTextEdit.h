#pragma once

#include <QStringList>
#include <QTextEdit>

// The field of the typing target: takes pasted images too, and writes its whole state (plain
// text, HTML, image sizes, the keys it received, whether it has focus) to a file after every
// change, replacing the file atomically.
class TargetTextEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit TargetTextEdit(const QString& statePath);

    void writeState();
    // Fetches what a paste key pastes only this long after the key, as a busy application does.
    void setFetchDelay(int milliseconds) { m_fetchDelay = milliseconds; }

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool) override { return false; }
    void focusInEvent(QFocusEvent* event) override;

private:
    QStringList imageSizes() const;

    QString m_statePath;
    QStringList m_keys;
    int m_imageCount = 0;
    int m_fetchDelay = 0;
};
