# Acceptance statements of a summary project (data type D): 附表2 totals the subtree.
template BPD.cll type=D print=1
set T D
set BIND ""
set NOBIND "#"
include parts/cover_p.inc
set BIND "#"
set NOBIND ""
include parts/accept2.inc
include parts/conclusion.inc
