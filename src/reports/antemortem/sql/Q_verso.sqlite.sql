-- One row when the host configuration table has any row; the verso reads no field of it.
select distinct 1 as "1" from kestu.config_kestu
