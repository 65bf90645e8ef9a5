#pragma once

#include "PaintPrinter.h"

#include <memory>

// A CUPS print queue, used through libcups itself. The document is laid out into a PDF in memory at the queue's
// default paper size; only once it is complete is it handed to CUPS as one job, and the document counts as printed
// only when CUPS has accepted that job. A document given up before then never reaches the queue, whole or in part.
class CupsPrinter : public PaintPrinter
{
public:
    // The queue named `name`, or the server's default queue for an empty name; null when there is no such queue
    // (or no CUPS server to ask).
    static std::unique_ptr<CupsPrinter> open(const QString& name);

    bool endDoc() override;
    QString destination() const override { return m_queue; }

private:
    CupsPrinter() = default;

    QString m_queue;
};
