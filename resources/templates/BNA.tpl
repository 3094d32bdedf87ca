# Statements of a programme or of the root "汇总数据" (data type A): summaries only.
template BNA.cll type=A print=1
set M N
set T A
set KIND "财务收支情况报表"
set BIND "#"
include parts/cover.inc
include parts/funding.inc
include parts/summary3.inc
include parts/subprojects.inc
set E "#"
set V ""
include parts/expense6.inc
include parts/year5.inc
