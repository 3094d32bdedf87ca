# Statements of a programme or of the root "汇总数据" (data type A): summaries only.
template BMA.cll type=A print=1
set M M
set T A
set KIND "财务审计报表"
set BIND "#"
include parts/cover.inc
include parts/funding.inc
include parts/summary3.inc
include parts/subprojects.inc
set E "#"
set V ""
include parts/expense6.inc
include parts/year5.inc
