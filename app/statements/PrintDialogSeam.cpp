#include "PrintDialogSeam.h"

namespace {

StatementPrintDialogProvider& provider()
{
    static StatementPrintDialogProvider p;
    return p;
}

} // namespace

void setStatementPrintDialogProvider(StatementPrintDialogProvider p)
{
    provider() = std::move(p);
}

StatementPrintDialog* statementPrintDialog(const QString& moduleCode)
{
    return provider() ? provider()(moduleCode) : nullptr;
}
