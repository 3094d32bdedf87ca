# Acceptance statements of a base project (data type E).
template BPE.cll type=E print=1
set T E
set BIND ""
set NOBIND "#"
include parts/cover_p.inc
include parts/accept2.inc
include parts/conclusion.inc
