# Acceptance statements of a programme or of the root (data type A): 附表2 totals the subtree.
template BPA.cll type=A print=1
set T A
set BIND "#"
set NOBIND ""
include parts/cover_p.inc
include parts/accept2.inc
