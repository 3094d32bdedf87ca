#pragma once
// The transaction of an audit run (or of a batch of audits) on a database.

#include "Database.h"

// An audit (or a batch of audits) runs in one transaction on a database: the rows that rules over
// tables add and the status positions are written once at the end instead of one synchronised write
// each, and the statements share one lock. What was written stays, also when the run ends on an
// error. An outer transaction (a caller's) is left to its owner. Meanwhile the connection keeps all
// the statements it prepares, so that each rule is prepared once per batch, not once per record.
// A run that tells its outcome calls commit() before it does: a commit that fails (another
// connection still reading, a full disk) then fails the run instead of being lost unseen.
class AuditBatch {
public:
    explicit AuditBatch(vantrel::db::Connection& cn) : cn_(cn), keep_(cn), owner_(cn.isOpen() && !cn.inTransaction())
    {
        if (owner_)
            cn_.beginTransaction();
    }
    // Writes the run's changes now. On failure they are undone and the error is raised.
    void commit()
    {
        if (!owner_ || done_)
            return;
        done_ = true;
        try {
            cn_.commit();
        } catch (...) {
            try {
                cn_.rollback();
            } catch (...) {
            }
            throw;
        }
    }
    // A batch left without commit() (an exception on the way out) still writes what it did, as
    // before; a failed commit there is undone and not raised again.
    ~AuditBatch()
    {
        try {
            commit();
        } catch (...) {
        }
    }
    AuditBatch(const AuditBatch&) = delete;
    AuditBatch& operator=(const AuditBatch&) = delete;

private:
    vantrel::db::Connection& cn_;
    vantrel::db::KeepStatements keep_;
    bool owner_;
    bool done_ = false;
};
