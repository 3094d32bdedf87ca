# Statements of a base project over its whole period (data type E). The last sheet is copied once
# per year of the project when the workbook is opened.
template BNE.cll type=E print=1
set M N
set T E
set KIND "财务收支情况报表"
set BIND ""
include parts/cover.inc
printsheet parts/commitment.inc after=封面
set AUD "#"
set NOTEROW 19
include parts/basic.inc
include parts/funding.inc
include parts/summary3.inc
include parts/subprojects.inc
set E ""
set V "#"
include parts/expense6.inc
include parts/payments.inc
include parts/assets.inc
include parts/year5.inc
