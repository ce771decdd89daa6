#pragma once

#include <QWidget>

// The invoice screen: the main window's only child for the whole run.
class InvoiceScreen : public QWidget {
    Q_OBJECT
public:
    explicit InvoiceScreen(QWidget* parent = nullptr);
};
