# Statements of one year of a base project (data type F): 表5 and its detail lists.
template BMF.cll type=F print=1
set M M
include parts/yearly_f.inc
